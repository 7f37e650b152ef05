#pragma once

#include <QCollator>
#include <QTreeWidget>
#include <string>
#include <vector>

namespace quillav {

// One filter list of step 4: sorted by text as the user reads lists (the locale's order,
// without regard to case), several entries selectable, edited in place. The include list never
// becomes empty: removing or clearing its last entry leaves "*.*".
class FilterList : public QTreeWidget {
    Q_OBJECT
  public:
    enum class Role { Include, Exclude };
    explicit FilterList(Role role, QWidget* parent = nullptr);

    std::vector<std::string> Entries() const;
    // Whether entry text `a` sorts before `b`.
    bool SortsBefore(const QString& a, const QString& b) const;
    void SetEntries(const std::vector<std::string>& entries);
    void AddEntry();        // "Hinzufügen": "filter", opened for editing
    void RemoveSelected();  // "Entfernen" and the Delete key

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QTreeWidgetItem* Append(const QString& text);
    void EntryEdited(QTreeWidgetItem* item);
    void KeepIncludeFilled();

    Role role_;
    QCollator collator_;
    bool changing_ = false;
};

}  // namespace quillav

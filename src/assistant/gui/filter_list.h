#pragma once

#include <QTreeWidget>
#include <string>
#include <vector>

namespace quillav {

// One filter list of step 4: sorted by text, several entries selectable, edited in place.
// The include list never becomes empty: removing or clearing its last entry leaves "*.*".
class FilterList : public QTreeWidget {
    Q_OBJECT
  public:
    enum class Role { Include, Exclude };
    explicit FilterList(Role role, QWidget* parent = nullptr);

    std::vector<std::string> Entries() const;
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
    bool changing_ = false;
};

}  // namespace quillav

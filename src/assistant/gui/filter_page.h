#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QTabWidget;

namespace quillav {

class FilterList;

// Step 4: the include and exclude lists on two tabs, with examples beside them.
class FilterPage : public QWidget {
    Q_OBJECT
  public:
    explicit FilterPage(QWidget* parent = nullptr);
    // Both lists emptied but for the include list's "*.*", the first tab in front.
    void Reset();
    void Load(const std::vector<std::string>& includes, const std::vector<std::string>& excludes);

    FilterList* Include() const { return include_; }
    FilterList* Exclude() const { return exclude_; }
    QTabWidget* Tabs() const { return tabs_; }

  private:
    QWidget* ListTab(FilterList* list);
    QWidget* Examples();

    QTabWidget* tabs_;
    FilterList* include_;
    FilterList* exclude_;
};

}  // namespace quillav

#pragma once
#include <QStringList>
#include <QTreeWidget>

namespace ui {

// A report-style list view: titled columns of texts, one selectable row at a
// time, optional check marks, and a signal for clicks on a column title.
class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    struct Column {
        QString title;
        int width;
    };

    explicit ReportList(QWidget* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    // Appends a row; returns its index.
    int addRow(const QStringList& texts);
    void removeAllRows() { clear(); }
    int rowCount() const { return topLevelItemCount(); }

    QString text(int row, int column) const;
    void setText(int row, int column, const QString& text);
    QStringList rowTexts(int row) const;

    // -1 when no row is selected.
    int selectedRow() const;
    void selectRow(int row);

    void setCheckable(bool checkable) { checkable_ = checkable; }
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);

    // Rows are chosen whole, so choosing one scrolls up or down only: a
    // click on a long name must not push the first columns out of sight.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void rowSelected(int row);             // selection changed to row (-1: none)
    void rowDoubleClicked(int row);
    void columnTitleClicked(int column);

private:
    bool checkable_ = false;
};

}  // namespace ui

#pragma once
#include <QDialog>

namespace ui {
class ReportList;
}

namespace admin {

// "审核情况": every unit account with its approval state, so an applicant can
// see whether its application went through.
class AuditStatusWindow : public QDialog {
    Q_OBJECT
public:
    explicit AuditStatusWindow(QWidget* parent = nullptr);

    ui::ReportList* list() const { return list_; }

private:
    void onAuditStatusWindowCreated();

    ui::ReportList* list_ = nullptr;
};

}  // namespace admin

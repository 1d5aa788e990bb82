#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace registration {

// "定点单位公告": the announcement a host unit has published for a category.
class HostUnitAnnouncementWindow : public QDialog {
    Q_OBJECT
public:
    HostUnitAnnouncementWindow(const QString& hostUnit, const QString& category, QWidget* parent = nullptr);

    QString announcementText() const;

private:
    void onHostUnitAnnouncementWindowCreated();
    void onHostUnitAnnouncementCloseClicked() { accept(); }

    QString hostUnit_;
    QString category_;
    QLabel* banner_;
    QLabel* titleLabel_;
    QPlainTextEdit* textBox_;
    QPushButton* closeButton_;
};

}  // namespace registration

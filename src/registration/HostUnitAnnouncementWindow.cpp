/*
 * Shows, read-only, the announcement a host unit has published for a category. The text is read
 * once, at construction, over the login connection, and the host unit's name goes into both the
 * window title and the banner label. Closing accepts the dialog, and announcementText returns what
 * the box holds.
 */
#include "registration/HostUnitAnnouncementWindow.h"

#include "app/Session.h"
#include "registration/EntryFormStore.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace registration {

HostUnitAnnouncementWindow::HostUnitAnnouncementWindow(const QString& hostUnit, const QString& category,
                                                       QWidget* parent)
    : QDialog(parent), hostUnit_(hostUnit), category_(category)
{
    setWindowTitle(QStringLiteral("定点单位公告"));
    setFixedSize(545, 549);
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("图片框1"));
    banner_->setGeometry(0, 0, 720, 48);
    banner_->setStyleSheet(QStringLiteral("background-color: #1f5fa8;"));
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("透明标签1"));
    titleLabel_->setGeometry(12, 8, 520, 32);
    titleLabel_->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: bold;"));
    textBox_ = new QPlainTextEdit(this);
    textBox_->setObjectName(QStringLiteral("编辑框1"));
    textBox_->setGeometry(2, 56, 540, 432);
    textBox_->setReadOnly(true);
    closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
    closeButton_->setObjectName(QStringLiteral("按钮1"));
    closeButton_->setGeometry(455, 505, 80, 32);
    connect(closeButton_, &QPushButton::clicked, this, &HostUnitAnnouncementWindow::onHostUnitAnnouncementCloseClicked);
    // Runs last, because it writes into titleLabel_ and textBox_, which must already exist.
    onHostUnitAnnouncementWindowCreated();
}

void HostUnitAnnouncementWindow::onHostUnitAnnouncementWindowCreated()
{
    // For a host unit A the title is "A--定点单位公告"; it replaces the fixed title set above.
    const QString title = hostUnit_ + QStringLiteral("--定点单位公告");
    setWindowTitle(title);
    titleLabel_->setText(title);
    // Set as plain text, so any markup in the stored announcement shows as written; nothing reads
    // it again while the window is open.
    textBox_->setPlainText(readHostUnitAnnouncement(app::loginConnection(), category_, hostUnit_));
}

// The box is read-only, so this is the text as read at creation.
QString HostUnitAnnouncementWindow::announcementText() const { return textBox_->toPlainText(); }

}  // namespace registration

#include "ui/Dialogs.h"

#include "db/Database.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace ui {

namespace {
DialogScript* activeScript = nullptr;
const QString kTitle = QStringLiteral("提示");
}  // namespace

DialogScript::DialogScript() { activeScript = this; }
DialogScript::~DialogScript()
{
    if (activeScript == this)
        activeScript = nullptr;
}

void DialogScript::answerConfirm(bool ok) { confirms_ << ok; }
void DialogScript::answerPassword(std::optional<QString> password) { passwords_ << password; }
void DialogScript::answerOpenFile(const QString& path) { openFiles_ << path; }
void DialogScript::answerSaveFile(const QString& path) { saveFiles_ << path; }

void DialogScript::clear()
{
    messages_.clear();
    questions_.clear();
    opened_.clear();
    unexpected_.clear();
    confirms_.clear();
    passwords_.clear();
    openFiles_.clear();
    saveFiles_.clear();
}

void showMessage(QWidget* parent, const QString& text)
{
    if (activeScript) {
        activeScript->messages_ << text;
        return;
    }
    QMessageBox::information(parent, kTitle, text);
}

bool confirm(QWidget* parent, const QString& text)
{
    if (activeScript) {
        activeScript->questions_ << text;
        if (activeScript->confirms_.isEmpty()) {
            activeScript->unexpected_ << text;
            return false;
        }
        return activeScript->confirms_.takeFirst();
    }
    return QMessageBox::question(parent, kTitle, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<QString> askPassword(QWidget* parent, const QString& prompt)
{
    if (activeScript) {
        activeScript->questions_ << prompt;
        if (activeScript->passwords_.isEmpty()) {
            activeScript->unexpected_ << prompt;
            return std::nullopt;
        }
        return activeScript->passwords_.takeFirst();
    }
    bool ok = false;
    QString text = QInputDialog::getText(parent, kTitle, prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter)
{
    if (activeScript) {
        if (activeScript->openFiles_.isEmpty()) {
            activeScript->unexpected_ << caption;
            return {};
        }
        return activeScript->openFiles_.takeFirst();
    }
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& filter,
                       const QString& suggestedName)
{
    if (activeScript) {
        if (activeScript->saveFiles_.isEmpty()) {
            activeScript->unexpected_ << caption;
            return {};
        }
        return activeScript->saveFiles_.takeFirst();
    }
    return QFileDialog::getSaveFileName(parent, caption, suggestedName, filter);
}

bool isWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool openWebAddress(const QString& address)
{
    if (!isWebAddress(address))
        return false;
    if (activeScript) {
        activeScript->opened_ << address.trimmed();
        return true;
    }
    return QDesktopServices::openUrl(QUrl(address.trimmed()));
}

void showWriteFailure(QWidget* parent, const db::DbError& error, const QString& failureText)
{
    switch (error.kind) {
    case db::ErrorKind::NotGbk:
    case db::ErrorKind::NotConnected:
    case db::ErrorKind::ConnectionLost:
        showMessage(parent, error.userMessage());
        return;
    default:
        showMessage(parent, failureText);
    }
}

}  // namespace ui

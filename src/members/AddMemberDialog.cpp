/*
 * Shows a fixed-size form for adding one member: eight line edits limited by byte length and a sex
 * choice. On 确定, it checks the caller's right to write members, then checks the member number
 * through the age it gives. Next it looks for a duplicate number and for the required fields. It
 * then inserts the record stamped with the login time and user. Only a stored member is kept in
 * added_, before the dialog accepts.
 */
#include "members/AddMemberDialog.h"

#include "app/Session.h"
#include "members/MemberAccess.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/Named.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace members {

AddMemberDialog::AddMemberDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddMemberDialog"));
    setWindowTitle(QStringLiteral("添加会员"));
    setFixedSize(376, 363);
    // One row of the form: caption, object name, vertical position, byte limit of the edit box,
    // optional marker label, and the member pointer that receives the created box.
    struct Field {
        const char* caption;
        const char* name;
        int y;
        int maxBytes;
        const char* marker;
        QLineEdit** box;
    };
    // The positions skip y 80, where the sex combo box is placed on its own.
    const Field fields[] = {{"会员号：", "编辑框1", 16, 30, "*身份证号", &number_},
                            {"姓  名：", "编辑框2", 48, 50, "*", &name_},
                            {"籍  贯：", "编辑框4", 112, 100, nullptr, &nativePlace_},
                            {"单  位：", "编辑框5", 144, 100, "*", &unit_},
                            {"电  话：", "编辑框6", 176, 50, "*", &telephone_},
                            {"E-MAIL：", "编辑框7", 208, 100, nullptr, &email_},
                            {"Q Q 号：", "编辑框8", 240, 50, nullptr, &qq_},
                            {"支付宝：", "编辑框9", 272, 100, nullptr, &alipay_}};
    for (const Field& f : fields) {
        auto* caption = new QLabel(QString::fromUtf8(f.caption), this);
        caption->setGeometry(16, f.y, 48, 24);
        *f.box = ui::placed(new ui::GbkLineEdit(f.maxBytes), f.name, this, 64, f.y, 240, 24);
        // A marker labels the field as required; the first one also names the number as an
        // identity-card number.
        if (f.marker)
            (new QLabel(QString::fromUtf8(f.marker), this))->setGeometry(312, f.y + 4, 56, 16);
    }
    (new QLabel(QStringLiteral("性  别："), this))->setGeometry(16, 83, 48, 24);
    sex_ = ui::placed(new QComboBox, "组合框1", this, 64, 83, 240, 20);
    sex_->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // No sex is chosen at first, so the required-field check catches a form left untouched.
    sex_->setCurrentIndex(-1);
    (new QLabel(QStringLiteral("*"), this))->setGeometry(312, 85, 56, 16);
    auto* ok = ui::placed(new QPushButton(QStringLiteral("确定")), "确定_按钮1", this, 120, 304, 56, 24);
    auto* cancel = ui::placed(new QPushButton(QStringLiteral("取消")), "取消_按钮2", this, 192, 304, 56, 24);
    connect(ok, &QPushButton::clicked, this, &AddMemberDialog::onAddMemberOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int AddMemberDialog::currentYear()
{
    db::ResultSet r = db::runQuery(app::loginConnection(), QStringLiteral("select year(now()) as y"));
    // The year comes from the database server's clock, so the age check does not depend on the
    // local clock.
    if (r.isValid() && !r.atEnd())
        return static_cast<int>(r.readInt(QStringLiteral("y")));
    return app::loginState().serverNow.date().year();
}

void AddMemberDialog::onAddMemberOkClicked()
{
    if (!requireMemberWriter(this))
        return;
    const QString number = number_->text();
    // An invalid number gets age 0 and is refused along with ages outside 1 to 100 inclusive.
    const int age = isValidMemberNumber(number) ? memberAge(number, currentYear()) : 0;
    if (age < 1 || age > 100) {
        ui::showMessage(this, QStringLiteral("会员号（身份证号）输入有误！"));
        return;
    }
    // When the count cannot be read, the check lets the form through, and the insert's
    // duplicate-key failure reports it instead.
    const std::optional<qint64> existing = countMembers(app::loginConnection(), number);
    if (existing && *existing > 0) {
        ui::showMessage(this, QStringLiteral("此会员号已存在！"));
        return;
    }
    // The number was checked above; this covers the other starred fields, including an unchosen
    // sex.
    if (name_->text().isEmpty() || unit_->text().isEmpty() || telephone_->text().isEmpty() ||
        sex_->currentIndex() < 0) {
        ui::showMessage(this, QStringLiteral("带*必须完整输入！"));
        return;
    }
    MemberRecord m;
    m.number = number;
    m.name = name_->text();
    m.sex = sex_->currentText();
    m.nativePlace = nativePlace_->text();
    m.unit = unit_->text();
    m.telephone = telephone_->text();
    m.email = email_->text();
    m.qq = qq_->text();
    m.alipay = alipay_->text();
    // The time and owner recorded come from the login state, not from the form.
    m.recordedAt = app::loginState().serverNow;
    m.owner = app::loginState().currentUserName;
    const db::SqlStatus st = insertMember(app::loginConnection(), m);
    if (!st.ok) {
        // Another client may have stored the number since the check above.
        if (isDuplicateKey(st.error))
            ui::showMessage(this, QStringLiteral("此会员号已存在！"));
        else
            ui::showWriteFailure(this, st.error, QStringLiteral("操作失败！"));
        return;
    }
    // Set only after the insert succeeds, so added() read after an accepted exec is the stored
    // member.
    added_ = m;
    accept();
}

}  // namespace members

/*
 * Reads whole numbers from edit-box text and limits boxes to digits. Both readers reduce the text
 * to a run of digits, and digitsValue turns that run into an int no larger than max, so a box's
 * check and a save's reading share the same digit rules.
 */
#include "ui/NumberBox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace ui {

namespace {
// Digits, then the dropped decimal part (a point alone counts as none).
const QRegularExpression& cutForm()
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]*)(?:\\.[0-9]*)?")));
    return form;
}

std::optional<int> digitsValue(const QString& digits, int max)
{
    if (digits.isEmpty())
        return std::nullopt;
    // Leading zeros do not count against the column's range.
    qsizetype first = 0;
    // The loop stops one short of the end, so a run of only zeros keeps its last zero: "000" reads
    // as 0.
    while (first + 1 < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    // More than ten significant digits cannot fit an int, and any ten that pass fit a qlonglong,
    // so toLongLong cannot overflow here.
    if (digits.size() - first > 10)
        return std::nullopt;
    const qlonglong value = digits.mid(first).toLongLong();
    if (value > max)
        return std::nullopt;
    return static_cast<int>(value);
}

bool asciiDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
}  // namespace

void acceptDigits(QLineEdit* box, int maxDigits)
{
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxDigits)), box));
}

void acceptDigitsWithFraction(QLineEdit* box, int maxChars)
{
    box->setValidator(new QRegularExpressionValidator(cutForm(), box));
    box->setMaxLength(maxChars);
}

std::optional<int> wholeNumber(const QString& text, int max)
{
    const QString t = text.trimmed();
    // Empty text passes this check and is then refused by digitsValue.
    if (!asciiDigits(t))
        return std::nullopt;
    return digitsValue(t, max);
}

std::optional<int> wholeNumberCut(const QString& text, int max)
{
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = cutForm().match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // Empty text also matches the form; its size of 0 gives nothing, the same as ".".
    const QString whole = m.captured(1);
    // ".5" is a number below 1; "." alone is none.
    if (whole.isEmpty())
        return t.size() > 1 ? digitsValue(QStringLiteral("0"), max) : std::nullopt;
    return digitsValue(whole, max);
}

QString notWholeNumberMessage(const QString& caption) { return caption + QStringLiteral("须填写整数！"); }

}  // namespace ui

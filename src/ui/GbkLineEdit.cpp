/*
 * Keeps an edit box's text within what GBK can encode and within a byte limit. The validator
 * refuses any edit that brings in a non-GBK character or goes past the limit, and its fixup drops
 * such characters and cuts the rest. setMaxGbkBytes installs a fresh validator, parented to the
 * box, for each new limit.
 */
#include "ui/GbkLineEdit.h"

#include "db/GbkText.h"

#include <QValidator>

namespace ui {

namespace {
class GbkValidator : public QValidator {
public:
    GbkValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

    State validate(QString& input, int&) const override
    {
        // Invalid rather than Intermediate, so the box turns the change down at once.
        if (!db::firstNonGbkCharacter(input).isEmpty())
            return Invalid;
        if (maxBytes_ > 0 && db::gbkByteLength(input) > maxBytes_)
            return Invalid;
        return Acceptable;
    }

    // Pasted or programmatic text that is too long is cut at the limit.
    void fixup(QString& input) const override
    {
        QString kept;
        for (qsizetype i = 0; i < input.size(); ++i) {
            // A surrogate pair is tested as one character; a lone high surrogate at the end is
            // tested alone.
            qsizetype len = (input.at(i).isHighSurrogate() && i + 1 < input.size()) ? 2 : 1;
            QString piece = input.mid(i, len);
            if (db::firstNonGbkCharacter(piece).isEmpty())
                kept += piece;
            i += len - 1;
        }
        input = maxBytes_ > 0 ? db::truncateToGbkBytes(kept, maxBytes_) : kept;
    }

private:
    int maxBytes_;
};
}  // namespace

GbkLineEdit::GbkLineEdit(int maxGbkBytes, QWidget* parent) : QLineEdit(parent)
{
    setMaxGbkBytes(maxGbkBytes);
}

void GbkLineEdit::setMaxGbkBytes(int maxBytes)
{
    maxBytes_ = maxBytes;
    setValidator(new GbkValidator(maxBytes, this));
}

GbkLineEdit* namedGbkEdit(const QString& name, int maxGbkBytes, QWidget* parent)
{
    auto* box = new GbkLineEdit(maxGbkBytes, parent);
    box->setObjectName(name);
    return box;
}

}  // namespace ui

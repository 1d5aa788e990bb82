#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace db {

// The GBK form of a text, or nothing when GBK cannot hold one of its
// characters (emoji, rare characters, and the few the codec maps to bytes the
// server refuses, such as the euro sign).
std::optional<QByteArray> toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

// The first character of text that GBK cannot hold; empty when all can.
QString firstNonGbkCharacter(const QString& text);

// Length in bytes of the GBK form: a Chinese character counts two. Characters
// GBK cannot hold count two as well, so limits stay conservative.
int gbkByteLength(const QString& text);

// The longest prefix of text whose GBK form fits in maxBytes.
QString truncateToGbkBytes(const QString& text, int maxBytes);

}  // namespace db

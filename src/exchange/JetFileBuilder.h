#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/JetRows.h"

// Lays out a whole Jet 4 file: page 0, the page-usage map on page 1, the
// table definitions (the catalog's on page 2), the catalog's index pages, a
// page of usage maps, then data and long-value pages as rows arrive, and
// the catalog rows, reference map pages and the file's own map pages last.
namespace exchange::jet {

class FileBuilder {
public:
    // userTables: the tables besides the engine's own. password: at most 20
    // characters.
    FileBuilder(const std::vector<TableDef>& userTables, const QString& password);
    ~FileBuilder();
    FileBuilder(const FileBuilder&) = delete;
    FileBuilder& operator=(const FileBuilder&) = delete;

    // A user table by name; -1 when there is none.
    int tableIndex(const QString& name) const;
    const TableDef& table(int index) const;
    std::uint32_t rowCount(int index) const;
    // Appends a row of checked cells; false when it is too large for a page.
    bool addRow(int index, const std::vector<Cell>& cells);

    // Every page of the file, in order; empty when the file would pass the
    // pages a usage map can address. Call once, after the last row.
    // created: the day number of the creation moment.
    std::vector<QByteArray> build(double created);

private:
    struct Table;
    std::optional<std::uint32_t> appendRow(Table& table, const std::vector<Cell>& cells);
    QByteArray storeLongValue(Table& table, const QByteArray& value);
    std::uint32_t placeLongValueRow(Table& table, const QByteArray& row);
    void finishDataPage(Table& table);
    void finishLongValuePage(Table& table);
    std::uint32_t allocatePage();

    std::vector<std::unique_ptr<Table>> tables_;  // system tables first, the catalog at 0
    std::vector<QByteArray> pages_;
    std::vector<std::uint32_t> indexPages_;
    std::vector<std::uint32_t> mapPages_;
    QString password_;
};

}  // namespace exchange::jet

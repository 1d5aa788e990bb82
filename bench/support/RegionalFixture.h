#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

#include "db/Database.h"

// The regional workload the benchmarks run against: an association with 300
// units, 20 model categories of 6 items each, a dozen host units holding the
// categories at their venues, registration forms, 6,000 athletes and 15,000
// athlete-item entries. Names are Chinese (GBK) and look like real ones.
// The data comes from a seeded generator: every run with the same seed and
// sizes writes exactly the same rows.
//
// fillRegionalFixture() lays down what registration needs. Later parts of the
// fixture (score records, members, fee standards, payments) live in files of
// their own beside this one, take the RegionalData it returns and add their
// rows from it.
namespace bench {

inline constexpr quint32 kRegionalSeed = 20240917;
// Password of every unit account the fixture creates.
inline const QString kRegionalPassword = QStringLiteral("bench-pw");

struct RegionalSize {
    int units = 300;
    int athletes = 6000;
    int categories = 20;
    int itemsPerCategory = 6;
    int entries = 15000;
    int hostUnits = 12;
    // The first unit's form in the first category holds this many athletes
    // (the page and paging measures open it).
    int largeFormAthletes = 200;

    // The large workload beside the regional one: ten times the units,
    // athletes and entries (and so the score records and members made from
    // them), the same categories, items and host units.
    static RegionalSize large()
    {
        RegionalSize s;
        s.units *= 10;
        s.athletes *= 10;
        s.entries *= 10;
        return s;
    }
};

struct RegionalUnit {
    QString account;  // zvk_yhb.yhm, "u0001" ...
    QString name;     // zvk_yhb.gzdw and the forms' xx
};

struct RegionalItem {
    QString category;
    QString code;  // mxxm
    QString name;
    int groupSet = 0;  // xmdyzb
    bool remark = false;     // xmpl "Y"
    bool teammates = false;  // tzbz "Y"
};

struct RegionalCategory {
    QString code;  // lbdm
    QString name;
    bool usesMembership = false;  // hyz "Y"
    int maxItemsPerAthlete = 0;   // zdxzxm
    QDateTime opensAt, closesAt;
    QStringList venues;  // host units that hold it (dwmc)
};

struct RegionalForm {
    QString account;
    QString category;
    int group = 0;      // zb
    QString hostUnit;   // dddw
    int athletes = 0;   // csrs
    int entries = 0;    // user6
};

struct RegionalEntry {
    QString account;
    QString category;
    QString entryNumber;   // sfzh, unique within the category
    QString name;
    QString sex;
    QString memberNumber;  // hyh: an 18-character ID-card number in membership categories, else empty
    QString instructor;
    int group = 0;
    QString item;
    QString remark;
    QString teammates;
    int sequence = 0;  // user3
};

struct RegionalData {
    quint32 seed = 0;
    std::vector<RegionalUnit> units;
    std::vector<RegionalCategory> categories;
    std::vector<RegionalItem> items;
    QStringList hostUnits;          // dwmc, each linked to the unit account of the same name
    std::vector<RegionalForm> forms;
    std::vector<RegionalEntry> entries;  // all rows of one athlete follow each other
    int athletes = 0;

    // The unit and category of the form with largeFormAthletes athletes.
    QString largeFormAccount;
    QString largeFormCategory;
};

// Builds the workload in memory (no database needed): the same result for the
// same seed and sizes.
RegionalData generateRegionalData(const RegionalSize& size = {}, quint32 seed = kRegionalSeed);

// Writes the workload into the database of connection, which must hold the
// schema and seed rows and no registration data: accounts, categories, items,
// host units, venues, the settings row's registration period (open from 2000
// to 2099) and athlete limit, forms with their totals, and the entries. All
// of it in one transaction; false (and nothing written) when a statement fails.
bool writeRegionalData(db::Connection* connection, const RegionalData& data, QString* error = nullptr);

// Inserts rows (one value per column each) in multi-row statements, every
// value bound; false (error says which table and why) when one fails.
bool insertRows(db::Connection* connection, const QString& table, const QStringList& columns,
                const std::vector<QVariantList>& rows, QString* error = nullptr);

// generateRegionalData followed by writeRegionalData; stops the program when
// writing fails, since no measure makes sense without its data.
RegionalData fillRegionalFixture(db::Connection* connection, const RegionalSize& size = {},
                                 quint32 seed = kRegionalSeed);

}  // namespace bench

/*
 * Translates between language codes and Qt locale numbers from one fixed table. FindByCode
 * searches the table by binary search, relying on its code order. CodeForLocale goes the other way
 * through a second index, which LocaleTable builds once and sorts by the text that LocaleKey makes
 * from Qt's language and country names. Both searches compare ignoring case, as their sort orders
 * do, and neither falls back from a country to the bare language.
 */
#include "ui/engine/LanguageTable.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

struct Row {
    const char* code;
    ZvLanguageTable::Locale locale;
};

// In ascending order of the code compared ignoring case. The numbers are Qt's enumeration values
// as Qt 4 had them, which Qt 5 keeps; only 127 (Twi in Qt 4, Tahitian in Qt 5) and the pair 53, 54
// (Qt's Interlingua and Interlingue, here IE and IA) name other languages than their codes.
const Row kCodeTable[ZvLanguageTable::kRowCount] = {
    {"AA", {4, 0}},       {"AB", {2, 0}},       {"AF", {5, 0}},      {"AM", {7, 0}},
    {"AR", {8, 0}},       {"AS", {10, 0}},      {"AY", {11, 0}},     {"AZ", {12, 0}},
    {"BA", {13, 0}},      {"BG", {20, 0}},      {"BH", {17, 0}},     {"BI", {18, 0}},
    {"BN", {15, 0}},      {"BO", {121, 0}},     {"BS", {142, 0}},    {"CA", {24, 0}},
    {"CO", {26, 0}},      {"CS", {28, 0}},      {"CY", {134, 0}},    {"DA", {29, 0}},
    {"DE", {42, 0}},      {"de-CH", {42, 206}}, {"DV", {143, 0}},    {"EE", {34, 0}},
    {"EL", {43, 0}},      {"EN", {31, 0}},      {"en-AU", {31, 13}}, {"en-GB", {31, 224}},
    {"en-US", {31, 225}}, {"EO", {32, 0}},      {"ES", {111, 0}},    {"ET", {33, 0}},
    {"EU", {14, 0}},      {"FA", {89, 0}},      {"FI", {36, 0}},     {"FJ", {35, 0}},
    {"FR", {37, 0}},      {"fr-CA", {37, 38}},  {"FY", {38, 0}},     {"GA", {57, 0}},
    {"GD", {39, 0}},      {"GL", {40, 0}},      {"GN", {45, 0}},     {"GU", {46, 0}},
    {"GV", {144, 0}},     {"HA", {47, 0}},      {"HE", {48, 0}},     {"HI", {49, 0}},
    {"HR", {27, 0}},      {"HU", {50, 0}},      {"HY", {9, 0}},      {"IA", {54, 0}},
    {"ID", {52, 0}},      {"IE", {53, 0}},      {"IG", {149, 0}},    {"IK", {56, 0}},
    {"IS", {51, 0}},      {"IT", {58, 0}},      {"IU", {55, 0}},     {"JA", {59, 0}},
    {"JW", {60, 0}},      {"KA", {41, 0}},      {"KK", {63, 0}},     {"KL", {44, 0}},
    {"KN", {61, 0}},      {"KO", {66, 0}},      {"KS", {62, 0}},     {"KU", {67, 0}},
    {"KW", {145, 0}},     {"KY", {65, 0}},      {"LA", {70, 0}},     {"LN", {72, 0}},
    {"LO", {69, 0}},      {"LT", {73, 0}},      {"LV", {71, 0}},     {"MG", {75, 0}},
    {"MI", {79, 0}},      {"MK", {74, 0}},      {"ML", {77, 0}},     {"MN", {82, 0}},
    {"MR", {80, 0}},      {"MS", {76, 0}},      {"MT", {78, 0}},     {"MY", {21, 0}},
    {"NA", {83, 0}},      {"NE", {84, 0}},      {"NL", {30, 0}},     {"NN", {141, 0}},
    {"NO", {85, 0}},      {"OC", {86, 0}},      {"OR", {87, 0}},     {"PA", {92, 0}},
    {"PL", {90, 0}},      {"PS", {88, 0}},      {"PT", {91, 0}},     {"pt-BR", {91, 30}},
    {"pt-PT", {91, 173}}, {"QU", {93, 0}},      {"RO", {95, 0}},     {"RU", {96, 0}},
    {"RW", {64, 0}},      {"SA", {99, 0}},      {"SD", {105, 0}},    {"SG", {98, 0}},
    {"SK", {108, 0}},     {"SL", {109, 0}},     {"SM", {97, 0}},     {"SN", {104, 0}},
    {"SO", {110, 0}},     {"SQ", {6, 0}},       {"SR", {100, 0}},    {"sr-CY", {100, 0}},
    {"sr-LA", {100, 0}},  {"SS", {107, 0}},     {"SV", {114, 0}},    {"SW", {113, 0}},
    {"TE", {119, 0}},     {"TG", {116, 0}},     {"TH", {120, 0}},    {"TI", {122, 0}},
    {"TK", {126, 0}},     {"TM", {117, 0}},     {"TO", {123, 0}},    {"TR", {125, 0}},
    {"TS", {124, 0}},     {"TT", {118, 0}},     {"TW", {127, 0}},    {"UG", {128, 0}},
    {"UK", {129, 0}},     {"UR", {130, 0}},     {"UZ", {131, 0}},    {"VI", {132, 0}},
    {"VO", {133, 0}},     {"WO", {135, 0}},     {"XH", {136, 0}},    {"YI", {137, 0}},
    {"YO", {138, 0}},     {"ZA", {139, 0}},     {"ZH", {25, 0}},     {"zh-CN", {25, 44}},
    {"zh-TW", {25, 208}}, {"ZU", {140, 0}},
};

// One entry of the reverse index. The pointer leads into the static code table, so it stays valid;
// the key is stored to spare the sort and the searches from building it again.
struct LocaleRow {
    QString key;
    const Row* row;
};

// The rows in ascending order of their locale keys; rows of one key keep their code order.
const std::vector<LocaleRow>& LocaleTable() {
    // A local static is initialised once even when several threads arrive together, and the vector
    // does not change afterwards.
    static const std::vector<LocaleRow> table = [] {
        std::vector<LocaleRow> rows;
        rows.reserve(ZvLanguageTable::kRowCount);
        for (const Row& row : kCodeTable) {
            rows.push_back(
                {ZvLanguageTable::LocaleKey(row.locale.language, row.locale.country), &row});
        }
        // The sort must be stable: "SR", "sr-CY" and "sr-LA" all hold {100, 0} and so share a key,
        // and CodeForLocale counts on "sr-LA" staying last. The comparison has to match the one in
        // its upper_bound.
        std::stable_sort(rows.begin(), rows.end(), [](const LocaleRow& a, const LocaleRow& b) {
            return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
        });
        return rows;
    }();
    return table;
}

}  // namespace

const ZvLanguageTable::Locale* ZvLanguageTable::FindByCode(const QString& code) {
    int low = 0;
    int high = kRowCount;
    // Rows before low sort below the code and rows from high on sort above it, so the range [low,
    // high) shrinks until it is empty or a row matches. A new row must therefore go in at its
    // sorted place, or the search can miss it. For "en" the probes are LN, FJ, CS, en-AU, DV, EL
    // and then EN.
    while (low < high) {
        const int middle = (low + high) / 2;
        const int order =
            QString::compare(QLatin1String(kCodeTable[middle].code), code, Qt::CaseInsensitive);
        if (order < 0) {
            low = middle + 1;
        } else if (order == 0) {
            return &kCodeTable[middle].locale;
        } else {
            high = middle;
        }
    }
    // Codes match whole: "en-NZ" gives null although "EN" has a row, so a caller that wants the
    // bare language has to ask for it separately.
    return nullptr;
}

QString ZvLanguageTable::CodeForLocale(const Locale& locale) {
    const QString key = LocaleKey(locale.language, locale.country);
    const std::vector<LocaleRow>& table = LocaleTable();
    // Past the last row whose key is not above the wanted one.
    const auto after =
        std::upper_bound(table.begin(), table.end(), key, [](const QString& k, const LocaleRow& r) {
            return k.compare(r.key, Qt::CaseInsensitive) < 0;
        });
    // The test for begin comes first because there is no row before it to read. The key comparison
    // then tells a real hit from a mere neighbour: {42, 13} has no row and gives an empty text,
    // although {42, 0} gives "DE". For {100, 0} the search stops behind the three Serbian rows,
    // and the row before that is "sr-LA".
    if (after == table.begin() || (after - 1)->key.compare(key, Qt::CaseInsensitive) != 0) {
        return QString();
    }
    return QLatin1String((after - 1)->row->code);
}

QString ZvLanguageTable::LocaleKey(int language, int country) {
    // Country 0 gets its own fixed word and is not passed to QLocale. {25, 44} becomes
    // "chinesechina" and {42, 0} becomes "germananycountry". The table and the lookups both take
    // their keys from here, so they agree whatever spelling Qt uses for a name.
    const QString countryName = country != 0 ? QLocale::countryToString(QLocale::Country(country))
                                             : QStringLiteral("AnyCountry");
    return (QLocale::languageToString(QLocale::Language(language)) + countryName).toLower();
}

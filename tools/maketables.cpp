// maketables <DATI folder> <data folder>
//
// Writes every table of the catalogue that the DATI folder lacks, with the rows the program ships
// with (towns, VAT-schedule months, the company row, the counters, the plain numbering suffix).
// A table that exists, whatever the case of its file name, is never touched: a shop's archive is
// safe from a rebuild or a reinstall. Each new table is written in a staging folder and moved in
// place complete, so an interrupted run never leaves a half-filled table that a later run skips.
#include "db/Catalogue.h"
#include "db/DbError.h"
#include "db/Dbf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "maketables: %s\n", text.toLocal8Bit().constData());
}

using Row = std::map<QString, QVariant>; // column -> value; columns left out stay blank

// The one company row of a fresh shop: the expense VAT rate a new row gets and the privacy notice
// that every current table set carries.
const char *const kPrivacy =
    "I vostri dati indicati sono trattati nel rispetto della Legge sulla privacy DLGS n.196/2003";

std::vector<Row> configRows()
{
    return {{{QStringLiteral("IMPOSPE"), 20},
             {QStringLiteral("IMPOBOL"), 20},
             {QStringLiteral("PRIVACY"), QString::fromUtf8(kPrivacy)}}};
}

std::vector<Row> counterRows()
{
    Row r;
    for (const char *c : {"VENDITE", "ACQUISTI", "CLIENTI", "ARTICOLI", "CATEGORIE", "ACCONTI"})
        r[QString::fromLatin1(c)] = 0;
    return {r};
}

std::vector<Row> suffixRows()
{
    return {{{QStringLiteral("SUFFISSO"), QString()}}};
}

std::vector<Row> monthRows()
{
    static const char *const names[12] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                          "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                          "Settembre", "Ottobre",  "Novembre", "Dicembre"};
    std::vector<Row> rows;
    for (int m = 0; m < 12; ++m)
        rows.push_back(
            {{QStringLiteral("MESE"), QString::fromLatin1(names[m])}, {QStringLiteral("NUM"), m + 1}});
    return rows;
}

// data/localita.tsv: a header line, then COMUNE, SGL, CAP separated by tabs (UTF-8).
std::vector<Row> townRows(const QString &dataFolder)
{
    const QString path = QDir(dataFolder).filePath(QStringLiteral("localita.tsv"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("impossibile leggere %1: %2").arg(path, f.errorString()));
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.first().trimmed() != QLatin1String("COMUNE\tSGL\tCAP"))
        throw db::DbError(QStringLiteral("%1, riga 1: attesa l'intestazione COMUNE, SGL, CAP").arg(path));
    std::vector<Row> rows;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList p = line.split(QLatin1Char('\t'));
        if (p.size() != 3 || p.at(0).isEmpty() || p.at(1).size() != 2 || p.at(2).size() != 5)
            throw db::DbError(
                QStringLiteral("%1, riga %2: attese tre colonne (COMUNE, SGL, CAP)").arg(path).arg(i + 1));
        rows.push_back({{QStringLiteral("COMUNE"), p.at(0)},
                        {QStringLiteral("SGL"), p.at(1)},
                        {QStringLiteral("CAP"), p.at(2)}});
    }
    if (rows.empty())
        throw db::DbError(QStringLiteral("%1 non contiene località").arg(path));
    return rows;
}

void setCell(QByteArray &rec, const db::FieldDef &f, const QVariant &v, const QString &table)
{
    char *r = rec.data();
    switch (f.type) {
    case db::FieldType::Numeric:
    case db::FieldType::Float:
        db::cell::setNumber(r, f, v.toDouble(), table);
        break;
    case db::FieldType::Logical:
        db::cell::setLogical(r, f, v.toBool());
        break;
    case db::FieldType::Date:
        db::cell::setDate(r, f, v.toDate());
        break;
    case db::FieldType::Character: {
        // Shipped text is never cut or altered silently: it must fit the column in the code page.
        const QString text = v.toString();
        const QByteArray bytes = db::toCodepage(text);
        if (bytes.size() > f.width ||
            db::fromCodepage(bytes.constData(), static_cast<int>(bytes.size())) != text)
            throw db::DbError(
                QStringLiteral("%1: \"%2\" non entra nella colonna %3").arg(table, text, f.name));
        db::cell::setText(r, f, text);
        break;
    }
    case db::FieldType::Memo:
    case db::FieldType::Binary:
        throw db::DbError(QStringLiteral("%1: la colonna %2 non ha righe di serie").arg(table, f.name));
    }
}

void fill(db::DbfFile &file, const QString &table, const std::vector<Row> &rows)
{
    const std::vector<db::FieldDef> &fields = file.fields();
    for (const Row &row : rows) {
        QByteArray rec(file.recordLength(), ' ');
        for (const db::FieldDef &f : fields)
            db::cell::setBlank(rec.data(), f);
        for (const auto &[column, value] : row) {
            const int i = file.fieldIndex(column);
            if (i < 0)
                throw db::DbError(QStringLiteral("%1: colonna %2 sconosciuta").arg(table, column));
            setCell(rec, fields[static_cast<size_t>(i)], value, table);
        }
        file.appendRecord(rec.constData());
    }
    file.flush();
}

// Upper-case names of the tables already in the folder: "VENDITE.DBF", "Vendite.dbf", "vendite".
QSet<QString> existingTables(const QDir &dir)
{
    QSet<QString> names;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString n = fi.fileName().toUpper();
        if (n.endsWith(QLatin1String(".DBF")))
            names.insert(n.chopped(4));
        else if (!n.contains(QLatin1Char('.')))
            names.insert(n);
    }
    return names;
}

// Moves the staged files of one table into DATI, the .DBF last: the table exists once it is complete.
void moveInPlace(const QDir &staging, const QDir &dati, const QString &table)
{
    QStringList files = staging.entryList({table + QStringLiteral(".*")}, QDir::Files);
    std::stable_sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return !a.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive) &&
               b.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive);
    });
    // A leftover file of the same name in any case (a memo file without its table) is the shop's:
    // it is reported, not replaced, and nothing of the table is moved.
    const QStringList present = dati.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString &name : files) {
        const QString target = dati.filePath(name.toUpper());
        if (present.contains(name, Qt::CaseInsensitive) || QFileInfo::exists(target))
            throw db::DbError(QStringLiteral("%1 esiste già: non viene sovrascritto").arg(target));
    }
    for (const QString &name : files) {
        const QString target = dati.filePath(name.toUpper());
        if (!QFile::rename(staging.filePath(name), target))
            throw db::DbError(QStringLiteral("impossibile scrivere %1").arg(target));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        say(QStringLiteral("uso: maketables <cartella DATI> <cartella data>"));
        return 2;
    }
    const QString datiPath = QDir::cleanPath(QDir::current().absoluteFilePath(args.at(1)));
    const QString dataPath = args.at(2);
    if (!QDir().mkpath(datiPath) || !QFileInfo(datiPath).isDir()) {
        say(QStringLiteral("impossibile creare la cartella %1").arg(datiPath));
        return 1;
    }
    const QDir dati(datiPath);
    const QSet<QString> existing = existingTables(dati);

    std::map<QString, std::function<std::vector<Row>()>> shipped = {
        {QStringLiteral("CONFIG"), configRows},
        {QStringLiteral("COUNTERS"), counterRows},
        {QStringLiteral("SUFFISSI"), suffixRows},
        {QStringLiteral("SCADIVAA"), monthRows},
        {QStringLiteral("LOCALITA"), [&dataPath] { return townRows(dataPath); }},
    };

    QTemporaryDir staging(dati.filePath(QStringLiteral(".maketables-XXXXXX")));
    if (!staging.isValid()) {
        say(QStringLiteral("impossibile scrivere nella cartella %1").arg(datiPath));
        return 1;
    }
    const QDir stage(staging.path());

    int failures = 0;
    for (const db::TableDef &def : db::catalogue()) {
        if (existing.contains(def.name))
            continue;
        try {
            const auto rows = shipped.find(def.name);
            // Shipped rows are gathered first, so a missing data file writes no empty table.
            const std::vector<Row> data = rows != shipped.end() ? rows->second() : std::vector<Row>{};
            const QString path = stage.filePath(def.name + QStringLiteral(".DBF"));
            db::DbfFile::create(path, def.fields);
            if (!data.empty()) {
                auto file = db::DbfFile::open(path);
                fill(*file, def.name, data);
            }
            moveInPlace(stage, dati, def.name);
        } catch (const db::DbError &e) {
            say(QStringLiteral("%1: %2").arg(def.name, e.message()));
            ++failures;
        } catch (const std::exception &e) {
            say(QStringLiteral("%1: %2").arg(def.name, QString::fromLocal8Bit(e.what())));
            ++failures;
        }
    }
    if (failures > 0) {
        say(QStringLiteral("%1 tabelle non scritte").arg(failures));
        return 1;
    }
    return 0;
}

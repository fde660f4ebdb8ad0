/*
 * Builds the keys of a document header, reads and rewrites its lines as a block, and turns
 * discounts, rates and figures that do not fit into Italian sentences. A check returns an empty
 * string when the value passes, so callers test for emptiness; ScriviTotaleTestata and
 * ControlloDocumento::rifiuta turn a sentence into a db::DbError. CifraEntra is the one fit test
 * behind both header totals and line figures. ControlloDocumento runs these checks over a whole
 * document, fed call by call, and keeps its first refusals until motivo picks one.
 */
#include "foundation/shared/Documenti.h"

#include "foundation/shared/Counters.h"
#include "foundation/shared/Routines.h"
#include "db/Table.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

double NumAnno(const QString &chiaveData, const QString &NumFat)
{
    // The two parts are joined as text, not added, and only then read as a number; a joined text
    // that does not parse gives 0.
    return (chiaveData.left(4) + FormatNumAnno(NumFat)).toDouble();
}

int SegnoDocumento(const QString &Tipo)
{
    return Tipo.trimmed() == QLatin1String("N") ? -1 : 1;
}

int ScriviChiaviTestata(db::Database &db, db::Table &testata, const QString &Contatore)
{
    db::Field numReg = testata.fieldByName(QStringLiteral("NUMREG"));
    int n = numReg.isNull() ? 0 : numReg.asInteger();
    // A blank NUMREG and a stored 0 both count as no number yet. A row that has one keeps it, so
    // saving a document again takes nothing from the counter and its lines stay attached.
    if (n == 0) {
        n = NextCounter(db, Contatore, 1);
        numReg.setInteger(n);
    }
    // NUMANNO follows DATAFAT on ORDINICL too, where MYDATA follows DATAT, so the two keys of one
    // order can carry different years.
    const QString chiaveFat = MakeMyData(testata.fieldByName(QStringLiteral("DATAFAT")).asString());
    const bool ordine = testata.tableName().compare(QLatin1String("ORDINICL"), Qt::CaseInsensitive) == 0;
    testata.fieldByName(QStringLiteral("MYDATA"))
        .setString(ordine ? MakeMyData(testata.fieldByName(QStringLiteral("DATAT")).asString()) : chiaveFat);
    testata.fieldByName(QStringLiteral("NUMANNO"))
        .setFloat(NumAnno(chiaveFat, testata.fieldByName(QStringLiteral("NUMFAT")).asString()));
    return n;
}

QList<QVariantMap> LeggiRighe(db::Database &db, const QString &Tabella, int NumReg)
{
    db::Table t(&db, Tabella, QStringLiteral("NUMREG"));
    t.open();
    QList<QVariantMap> out;
    t.setRange(NumReg, NumReg);
    for (t.first(); !t.eof(); t.next()) {
        QVariantMap riga;
        for (int i = 0; i < t.fieldCount(); ++i) {
            db::Field f = t.field(i);
            QVariant v;
            // A blank cell leaves the QVariant unset, which keeps a blank number distinct from a
            // stored 0 when the map is read.
            if (!f.isNull()) {
                switch (f.type()) {
                case db::FieldType::Numeric:
                case db::FieldType::Float:
                    v = f.asFloat();
                    break;
                case db::FieldType::Logical:
                    v = f.asBoolean();
                    break;
                case db::FieldType::Date:
                    v = f.asDate();
                    break;
                case db::FieldType::Binary:
                    v = f.asBytes();
                    break;
                default:
                    v = f.asString();
                    break;
                }
            }
            riga.insert(f.name(), v);
        }
        out << riga;
    }
    t.close();
    return out;
}

void RiscriviRighe(db::Database &db, const QString &Tabella, int NumReg, const QList<QVariantMap> &righe,
                   const db::RowsAsRead *lette)
{
    db::Table t(&db, Tabella);
    t.open();
    QStringList ignote;
    // The names of all the rows are gathered first, each unknown one once, so a single error lists
    // them all while the stored lines are still untouched.
    for (const QVariantMap &r : righe)
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            if (!t.hasField(it.key()) && !ignote.contains(it.key()))
                ignote << it.key();
    t.close();
    if (!ignote.isEmpty())
        throw db::DbError(
            QStringLiteral("%1: colonne sconosciute %2").arg(Tabella, ignote.join(QStringLiteral(", "))));

    // The deletion and the appends belong to one save. The commit comes after the last post, so an
    // exception from DeleteRighe or from a row passes it by.
    db::SaveScope salva(db, QStringLiteral("righe del documento %1").arg(NumReg));
    DeleteRighe(db, Tabella, NumReg, lette);
    t.open();
    try {
        for (const QVariantMap &r : righe) {
            t.append();
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                t.fieldByName(it.key()).setValue(it.value());
            // Set after the row's own values, so a NUMREG carried in the map, as in rows read by
            // LeggiRighe from another document, is overridden.
            t.fieldByName(QStringLiteral("NUMREG")).setInteger(NumReg);
            db::Field prezzo = t.fieldByName(QStringLiteral("PREZZO"));
            if (!prezzo.isNull() && prezzo.asFloat() == 0)
                prezzo.clear();
            t.post();
        }
    } catch (...) {
        // A failure between append and post leaves the row in insert; it is cancelled before the
        // table is closed, and the exception goes on to the caller.
        if (t.state() == db::Table::State::Insert)
            t.cancel();
        t.close();
        throw;
    }
    salva.commit();
    t.close();
}

void TestataComeLetta(db::Table &testata, const db::RowsAsRead *letti)
{
    if (letti && testata.state() != db::Table::State::Insert)
        testata.checkRowAsRead(*letti);
}

QString ScontoFuoriIntervallo(double sconto, const QString &dove)
{
    // Written as the accepted range, so a NaN, which fails both comparisons, is refused as well.
    // Exactly 0 and exactly 100 pass.
    if (sconto >= 0 && sconto <= 100)
        return {};
    // A whole figure is told without decimals, others with two: 150 as "150", 100.5 as "100,50".
    const bool intero = std::isfinite(sconto) && sconto == std::trunc(sconto);
    QString frase = QStringLiteral("%1 è %2 %, ma uno sconto deve essere compreso tra 0 e 100 %.")
                        .arg(dove, FormatNumero(sconto, intero ? 0 : 2));
    if (!frase.isEmpty())
        frase[0] = frase[0].toUpper();
    return frase;
}

// Looks at the second character too: only a capital followed by a small letter is lowered. A text
// shorter than two characters comes back unchanged.
QString DopoDuePunti(const QString &frase)
{
    // "Lo sconto …" reads "lo sconto …" after a colon; "IVA …" and "L'articolo …" stay.
    if (frase.size() < 2 || !frase[0].isUpper() || !frase[1].isLower())
        return frase;
    return frase[0].toLower() + frase.mid(1);
}

// Whether `valore`, written with the decimals the column keeps of `decimali` (`dec`), fits the
// column's width.
static bool CifraEntra(const db::FieldDef &d, double valore, int decimali, int &dec)
{
    // The fewer of the decimals asked for and those of the column, kept within 0 to 15. The caller
    // gets it back in `dec` for its message, also when the figure does not fit.
    dec = std::clamp(std::min(decimali, d.decimals), 0, 15);
    // The length is taken after rounding, with point and sign included. In a column 5 wide with 2
    // decimals, 99.99 fits, while 99.996 becomes "100.00" and -10 becomes "-10.00", both 6 long.
    return std::isfinite(valore) && QString::number(valore, 'f', dec).size() <= int(d.width);
}

QString TotaleNonEntra(const QString &tabella, const db::FieldDef &d, double valore, int decimali)
{
    // A total keeps the cents it shows.
    int dec = 0;
    if (!d.isNumber() || CifraEntra(d, valore, decimali, dec))
        return {};
    return QStringLiteral("Tabella %1: il totale %2 non entra nella colonna %3 (%4,%5) con %6 decimali")
        .arg(tabella, std::isfinite(valore) ? FormatNumero(valore, dec) : QStringLiteral("?"), d.name)
        .arg(d.width)
        .arg(d.decimals)
        .arg(dec);
}

void ScriviTotaleTestata(db::Table &testata, const char *colonna, double valore, int decimali)
{
    db::Field f = testata.fieldByName(colonna);
    // Checked before setFloat, so a refused total leaves the field as it was.
    if (const QString errore = TotaleNonEntra(testata.tableName(), f.def(), valore, decimali); !errore.isEmpty())
        throw db::DbError(errore);
    f.setFloat(valore);
}

QString TotaliNonEntrano(const QString &errore)
{
    return QStringLiteral("Il documento non è stato salvato: i totali calcolati dalle righe non entrano "
                          "nell'archivio. Correggere le quantità.\r") +
           errore;
}

QString DocumentoNonSalvato(const QString &motivo)
{
    return QStringLiteral("Il documento non è stato salvato: ") + DopoDuePunti(motivo);
}

QString ScontoTestataFuoriIntervallo(double sconto)
{
    return ScontoFuoriIntervallo(sconto, QStringLiteral("lo \"Sconto %\" del documento"));
}

QString ScontoRigaFuoriIntervallo(double sconto, int riga, const QString &descrizione)
{
    const QString d = descrizione.trimmed();
    return ScontoFuoriIntervallo(sconto, QStringLiteral("lo sconto della riga %1").arg(riga) +
                                             (d.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(d)));
}

QString IvaRigaFuoriIntervallo(double iva, int riga, const QString &descrizione)
{
    if (iva >= 0 && iva <= kIvaMassima)
        return {};
    const QString d = descrizione.trimmed();
    const bool intera = std::isfinite(iva) && iva == std::trunc(iva);
    // The description goes in together with the last figures in one arg call, so a "%1" typed
    // inside it is not taken for a placeholder.
    return QStringLiteral("L'IVA della riga %1%2 è %3 %, ma un'aliquota IVA deve essere compresa tra 0 e %4 %.")
        .arg(riga)
        .arg(d.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(d), FormatNumero(iva, intera ? 0 : 2),
             FormatNumero(kIvaMassima, 2));
}

QString CifraRigaNonEntra(const QString &cosa, const db::FieldDef &d, double valore, int decimali, int riga,
                          const QString &descrizione)
{
    int dec = 0;
    if (!d.isNumber() || CifraEntra(d, valore, decimali, dec))
        return {};
    // The digits left before the decimal point, which takes a place itself when there are
    // decimals: width 5 with 2 decimals leaves 2, and the largest figure is 100 - 0.01 = 99.99.
    // With no decimals all 5 are left, giving 99999.
    const int intere = std::max(1, int(d.width) - (dec > 0 ? dec + 1 : 0));
    const QString massimo = FormatNumero(std::pow(10.0, intere) - std::pow(10.0, -dec), dec);
    const QString descr = descrizione.trimmed();
    return QStringLiteral("%1 della riga %2%3 è %4, ma l'archivio tiene cifre fino a %5.")
        .arg(cosa)
        .arg(riga)
        .arg(descr.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(descr),
             std::isfinite(valore) ? FormatNumero(valore, dec) : QStringLiteral("?"), massimo);
}

bool RigaConContenuto(const QString &descrizione, double codice, const QString &codedue,
                      const QString &barcode)
{
    return !descrizione.trimmed().isEmpty() || codice != 0 || !codedue.trimmed().isEmpty() ||
           !barcode.trimmed().isEmpty();
}

// The database is held by reference and must outlive this object.
ControlloDocumento::ControlloDocumento(db::Database &db, const QString &testata)
    : m_db(db), m_testata(testata)
{
}

void ControlloDocumento::scontoTestata(double sconto)
{
    // Header and lines share m_sconto, so whichever refused discount is passed first is the one
    // told.
    if (m_sconto.isEmpty())
        m_sconto = ScontoTestataFuoriIntervallo(sconto);
}

void ControlloDocumento::riga(double sconto, const QString &descrizione, bool conContenuto)
{
    // Rows without contents are counted too, so the number told matches the row's position.
    // cifraRiga uses this count and therefore has to follow the call for its own line.
    ++m_righe;
    if (m_sconto.isEmpty() && conContenuto)
        m_sconto = ScontoRigaFuoriIntervallo(sconto, m_righe, descrizione);
}

void ControlloDocumento::cifraRiga(const QString &cosa, const db::FieldDef &colonna, double valore,
                                   int decimali, const QString &descrizione)
{
    if (m_cifre.isEmpty())
        m_cifre = CifraRigaNonEntra(cosa, colonna, valore, decimali, m_righe, descrizione);
}

void ControlloDocumento::totale(const char *colonna, double valore, int decimali)
{
    if (!m_totali.isEmpty())
        return;
    // Opened read-only just to get the column's definition, and skipped once a total has been
    // refused.
    db::Table t(&m_db, m_testata);
    t.setReadOnly(true);
    t.open();
    m_totali = TotaleNonEntra(t.tableName(), t.fieldByName(QLatin1String(colonna)).def(), valore, decimali);
}

QString ControlloDocumento::motivo() const
{
    // Discounts come first, then line figures, then totals, whatever the order of the calls.
    if (!m_sconto.isEmpty())
        return DocumentoNonSalvato(m_sconto);
    if (!m_cifre.isEmpty())
        return DocumentoNonSalvato(m_cifre);
    if (!m_totali.isEmpty())
        return TotaliNonEntrano(m_totali);
    return {};
}

void ControlloDocumento::rifiuta() const
{
    if (const QString m = motivo(); !m.isEmpty())
        throw db::DbError(m);
}

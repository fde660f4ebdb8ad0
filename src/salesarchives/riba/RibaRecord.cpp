/*
 * Builds the lines of the bank's file as fixed-width byte records and keeps the counts its trailer
 * must declare. Each builder passes its fields to `nuovo`, which starts from a blank record, lays
 * them in by position and counts it. The field helpers return exactly the width asked for, and
 * this is what keeps every position right. Order matters: header first, then one Gruppo per
 * receipt, and the trailer last, since it reports the totals gathered on the way.
 */
#include "salesarchives/riba/RibaRecord.h"

#include <utility>

namespace riba {

namespace {

// The characters the banks' flows admit; anything else would be refused or change the width.
bool Ammesso(char32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case ' ':
    case '/':
    case '-':
    case '?':
    case ':':
    case '(':
    case ')':
    case '.':
    case ',':
    case '\'':
    case '+':
        return true;
    default:
        return false;
    }
}

// Overwrites as many bytes as the value holds, so the record keeps its length only while the field
// ends within position 120.
void Metti(QByteArray &record, int posizione, const QByteArray &valore)
{
    // Positions are counted from 1, as the record tables count them.
    record.replace(posizione - 1, valore.size(), valore);
}

} // namespace

// The width is counted on the characters written, not on those read: "Niccolò" in 10 gives
// "Niccolo" and three blanks.
QByteArray Testo(const QString &testo, int larghezza)
{
    QByteArray out;
    out.reserve(larghezza);
    // Decomposed, an accented letter is its plain letter followed by marks that are dropped.
    const QString scomposto = testo.normalized(QString::NormalizationForm_KD);
    for (const char32_t c : scomposto.toUcs4()) {
        if (out.size() >= larghezza)
            break;
        if (QChar::category(c) == QChar::Mark_NonSpacing ||
            QChar::category(c) == QChar::Mark_SpacingCombining || QChar::category(c) == QChar::Mark_Enclosing)
            continue;
        // Typographic apostrophes are turned into the plain one, which the set admits; otherwise
        // they would become blanks.
        if (c == U'\u2019' || c == U'\u2018')
            out.append('\'');
        else
            out.append(Ammesso(c) ? char(c) : ' ');
    }
    out.append(QByteArray(larghezza - out.size(), ' '));
    return out;
}

// A negative value is written as zero, and one too long keeps its last digits, so the width holds
// in any case. 12345 in 13 places gives "0000000012345".
QByteArray Numero(qint64 valore, int larghezza)
{
    QByteArray cifre = QByteArray::number(valore < 0 ? 0 : valore);
    if (cifre.size() > larghezza)
        cifre = cifre.right(larghezza);
    return QByteArray(larghezza - cifre.size(), '0') + cifre;
}

// The blanks Testo adds on the right are trimmed again before the zeros go in front: "123" in 5
// gives "00123", and an empty code gives "00000".
QByteArray Cifre(const QString &cifre, int larghezza)
{
    QByteArray t = Testo(cifre.trimmed(), larghezza).trimmed();
    return QByteArray(larghezza - t.size(), '0') + t;
}

RibaFlusso::RibaFlusso(Creditore creditore, QDate creazione)
    : m_creditore(std::move(creditore)), m_data(creazione.toString(QStringLiteral("ddMMyy")).toLatin1())
{
}

// The number at positions 4 to 10 is the current disposition, not a new one, so all records built
// between two calls of RibaDisposizione share it.
QByteArray RibaFlusso::nuovo(const char *tipo, bool conNumero,
                             std::initializer_list<std::pair<int, QByteArray>> campi)
{
    QByteArray r(LunghezzaRecord, ' ');
    Metti(r, 1, QByteArray(tipo));
    if (conNumero)
        Metti(r, 4, Numero(m_disposizioni, 7));
    for (const auto &[posizione, valore] : campi)
        Metti(r, posizione, valore);
    ++m_record;
    return r;
}

QByteArray RibaFlusso::RibaTesta()
{
    return nuovo(" IB", false,
                 {{4, Testo(m_creditore.sia, 5)},
                  {9, Testo(m_creditore.abi, 5)},
                  {14, m_data},
                  {20, Testo(m_creditore.ragione, 20)},
                  {114, "E"}});
}

QByteArray RibaFlusso::RibaDisposizione(const Disposizione &d)
{
    // Raised before the record is built, so that this record and the six after it carry the new
    // number; the first receipt has number 1.
    ++m_disposizioni;
    const QByteArray r = nuovo(" 14", true,
                               {{11, m_data},
                                {23, d.scadenza.toString(QStringLiteral("ddMMyy")).toLatin1()},
                                {29, "30000"},
                                {34, Numero(d.centesimi, 13)},
                                {47, "-"},
                                {48, Testo(m_creditore.abi, 5)},
                                {53, Testo(m_creditore.cab, 5)},
                                {70, Cifre(d.abi, 5)},
                                {75, Cifre(d.cab, 5)},
                                {92, Testo(m_creditore.sia, 5)},
                                {97, "4"},
                                {98, Cifre(d.codiceDebitore, 16)},
                                {120, "E"}});
    // The total grows by the full amount, while the record holds 13 digits of it; PreparaRiba's
    // limit on each instalment keeps the two equal.
    m_totale += d.centesimi;
    return r;
}

QByteArray RibaFlusso::RibaCreditore()
{
    return nuovo(" 20", true,
                 {{11, Testo(m_creditore.ragione, 24)},
                  {35, Testo(m_creditore.ragion2, 24)},
                  {59, Testo(m_creditore.address, 24)},
                  {83, Testo(m_creditore.citta, 24)}});
}

QByteArray RibaFlusso::RibaDebitore(const Disposizione &d)
{
    return nuovo(" 30", true, {{11, Testo(d.cliente, 30)}, {71, Testo(d.pivacf, 16)}});
}

QByteArray RibaFlusso::RibaIndirizzo(const Disposizione &d)
{
    return nuovo(" 40", true,
                 {{11, Testo(d.indirizzo, 30)},
                  {41, Testo(d.cap, 5)},
                  {46, Testo(d.citta + QStringLiteral(" (") + d.prov + QLatin1Char(')'), 25)}});
}

QByteArray RibaFlusso::RibaRiferimento(const Disposizione &d)
{
    return nuovo(" 50", true, {{11, Testo(d.riferimento, 40)}, {101, Testo(m_creditore.codiceFiscale, 16)}});
}

QByteArray RibaFlusso::RibaNumero(const Disposizione &d)
{
    return nuovo(" 51", true, {{11, Numero(d.numeroRicevuta, 10)}, {21, Testo(m_creditore.ragione, 20)}});
}

QByteArray RibaFlusso::RibaChiusura()
{
    return nuovo(" 70", true);
}

QByteArray RibaFlusso::RibaCoda()
{
    // The fields are laid in after `nuovo` has returned, because only then does m_record include
    // the trailer itself. Two receipts give 1 + 2 * 7 + 1 = 16 records, written as "0000016".
    QByteArray r = nuovo(" EF", false);
    Metti(r, 4, Testo(m_creditore.sia, 5));
    Metti(r, 9, Testo(m_creditore.abi, 5));
    Metti(r, 14, m_data);
    Metti(r, 20, Testo(m_creditore.ragione, 20));
    Metti(r, 46, Numero(m_disposizioni, 7));
    Metti(r, 53, Numero(m_totale, 15));
    Metti(r, 68, Numero(0, 15));
    Metti(r, 83, Numero(m_record, 7));
    Metti(r, 114, "E");
    return r;
}

QByteArray RibaFlusso::Riga(const QByteArray &record)
{
    return record + "\r\n";
}

QByteArray RibaFlusso::Gruppo(const Disposizione &d)
{
    QByteArray out;
    // Seven records of 120 characters, each with its two line-end bytes: 854 bytes.
    out.reserve(7 * (LunghezzaRecord + 2));
    // This record must come first, as it opens the disposition number that the others repeat.
    out += Riga(RibaDisposizione(d));
    out += Riga(RibaCreditore());
    out += Riga(RibaDebitore(d));
    out += Riga(RibaIndirizzo(d));
    out += Riga(RibaRiferimento(d));
    out += Riga(RibaNumero(d));
    out += Riga(RibaChiusura());
    return out;
}

} // namespace riba

/*
 * Converts numbers and dates between their stored, typed and displayed forms. Display numbers
 * start as fixed-notation text from fisso, which Pezzi splits and Scrivi joins again with the
 * locale's marks, into a QString or into code page bytes. TestoNumero and LeggiIntero stay outside
 * the locale, which keeps keys the same on every machine. Dates have two readers: dataDoc, the
 * lenient one behind ParseDataDoc, MakeMyData and DataToMyData, and LeggiData, the strict one
 * behind CheckData. ChiaveDataSemplice builds a date key straight from a cell's bytes.
 */
#include "foundation/shared/Routines.h"
#include "foundation/shared/NumeroArticolo.h"
#include "foundation/shared/DataRiga.h"

#include "db/Dbf.h"
#include "db/Table.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

const QString MsgDataNonValida = QStringLiteral("Data documento non valida!\rusare il formato: GG/MM/AAAA");

namespace {

void mostraInfo(const QString &testo)
{
    plat::dialogs().information(testo);
}

// Fixed notation with exactly `decimali` decimals, '.' as separator, the binary value rounded
// correctly (as printf "%.*f" does). Empty for NaN and infinities.
std::string fisso(double valore, int decimali)
{
    if (!std::isfinite(valore))
        return {};
    if (decimali < 0)
        decimali = 0;
    // The largest double has 309 whole digits; with sign and point, about 89 decimals still fit.
    // Beyond that to_chars reports an error and the result is empty.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, valore, std::chars_format::fixed, decimali);
    if (r.ec != std::errc())
        return {};
    return std::string(buf, r.ptr);
}

// Splits the text of a date on "/" as the documents do; false when a piece is missing.
bool pezziData(const QString &testo, QString &giorno, QString &mese, QString &anno)
{
    const int p1 = testo.indexOf(QLatin1Char('/'));
    if (p1 < 0)
        return false;
    giorno = testo.left(p1);
    // The second "/" must lie within ten characters of the first. Text after a four-character year
    // is dropped, so "1/2/2024 bis" still gives 2024.
    const QString resto = testo.mid(p1 + 1, 10);
    const int p2 = resto.indexOf(QLatin1Char('/'));
    if (p2 < 0)
        return false;
    mese = resto.left(p2);
    anno = resto.mid(p2 + 1, 10).left(4);
    return true;
}

bool interoData(const QString &t, int &v)
{
    qint64 n = 0;
    // The range keeps the cast to int exact. Blanks around a piece are accepted, because
    // LeggiIntero trims them.
    if (!LeggiIntero(t, n) || n < -100000 || n > 100000)
        return false;
    v = int(n);
    return true;
}

// A two-digit year is taken literally here: "1/2/04" is a date in the year 4. MakeMyData moves it
// to 2004 afterwards, DataToMyData does not.
QDate dataDoc(const QString &testo)
{
    QString g, m, a;
    int gi = 0, mi = 0, ai = 0;
    if (!pezziData(testo, g, m, a) || !interoData(g, gi) || !interoData(m, mi) || !interoData(a, ai))
        return {};
    if (ai < 1 || ai > 9999)
        return {};
    return QDate(ai, mi, gi); // invalid when impossible
}

// Zero-padded to a fixed width, so comparing keys as text puts them in date order.
QString chiave(const QDate &d)
{
    return QStringLiteral("%1%2%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

bool soloCifre(const QString &t, int minimo, int massimo)
{
    if (t.size() < minimo || t.size() > massimo)
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// Rounds the binary value, not the decimal one typed: 1.005 is stored slightly below itself and
// gives 1.00 at two decimals. A value that cannot be written or read back is returned unchanged.
double Arrotonda(double valore, int decimali)
{
    const std::string t = fisso(valore, decimali);
    if (t.empty())
        return valore;
    double letto = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), letto);
    if (r.ec != std::errc())
        return valore;
    return letto == 0 ? 0.0 : letto; // no negative zero
}

namespace {

// The pieces of a number's text: its sign, its whole digits and its decimals, from `testo`
// (fisso's); false for a value fisso cannot write.
struct PezziNumero {
    bool negativo = false;
    // Views into the string given to Pezzi, which must outlive them.
    std::string_view intera, decimali;
};

bool Pezzi(const std::string &testo, PezziNumero &p)
{
    if (testo.empty())
        return false;
    std::string_view t(testo);
    p.negativo = false;
    if (t[0] == '-') {
        p.negativo = true;
        t.remove_prefix(1);
    }
    // Only zeros are left, as in "-0.00", so the sign goes.
    if (t.find_first_not_of("0.") == std::string_view::npos)
        p.negativo = false;
    const auto punto = t.find('.');
    p.intera = t.substr(0, punto);
    p.decimali = punto == std::string_view::npos ? std::string_view() : t.substr(punto + 1);
    return true;
}

// The overloads let the one Scrivi template fill either a QString or a std::string.
void Aggiungi(QString &out, char c)
{
    out += QLatin1Char(c);
}
void Aggiungi(QString &out, const QString &s)
{
    out += s;
}
void Aggiungi(std::string &out, char c)
{
    out += c;
}
void Aggiungi(std::string &out, std::string_view s)
{
    out += s;
}

// The text of the pieces with the marks given: `meno`, the digits with `gruppo` before each
// group of three when `migliaia` (and more than three), `virgola` and the decimals.
template <class Testo, class Segno>
void Scrivi(const PezziNumero &p, bool migliaia, const Segno &meno, const Segno &gruppo, const Segno &virgola,
            Testo &out)
{
    if (p.negativo)
        Aggiungi(out, meno);
    const bool gruppi = migliaia && p.intera.size() > 3;
    for (size_t i = 0; i < p.intera.size(); ++i) {
        // A mark goes in wherever the digits still to come are a multiple of three: "1234567" gets
        // one before the 2 and one before the 5, giving 1.234.567.
        if (gruppi && i > 0 && (p.intera.size() - i) % 3 == 0)
            Aggiungi(out, gruppo);
        Aggiungi(out, p.intera[i]);
    }
    if (!p.decimali.empty()) {
        Aggiungi(out, virgola);
        for (const char c : p.decimali)
            Aggiungi(out, c);
    }
}

// A mark of the locale as one byte of the tables' code page; 0 when it is not one.
char Byte(const QString &segno)
{
    // A mark such as U+2019 gives 0, which sends ImportiInByte to its slower path.
    if (segno.size() != 1)
        return 0;
    const char16_t c = segno[0].unicode();
    // Where the code page and Latin-1 agree.
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) ? char(c) : 0;
}

// The marks of the program's locale, asked of it again only when another locale is set: every
// amount of a list and its totals is written with them at each filter.
struct SegniNumero {
    QLocale locale;
    QString meno, gruppo, virgola;
};

const SegniNumero &Segni()
{
    // One copy per thread, so threads formatting side by side need no lock. A change of the
    // default locale is noticed at the next call.
    thread_local std::optional<SegniNumero> segni;
    const QLocale loc;
    if (!segni || !(segni->locale == loc))
        segni = SegniNumero{loc, loc.negativeSign(), loc.groupSeparator(), loc.decimalPoint()};
    return *segni;
}

} // namespace

QString FormatNumero(double valore, int decimali, bool migliaia)
{
    const std::string testo = fisso(valore, decimali);
    PezziNumero p;
    // Only NaN, an infinity or a text too long for fisso's buffer gets here.
    if (!Pezzi(testo, p))
        return QString::number(valore);
    const SegniNumero &segni = Segni();
    QString out;
    // Built in one piece: the totals under every archive are written at each filter.
    out.reserve(qsizetype(testo.size() + p.intera.size() / 3 + 2));
    const QString gruppo = migliaia ? segni.gruppo : QString();
    // An empty group mark switches grouping off.
    Scrivi(p, migliaia && !gruppo.isEmpty(), segni.meno, gruppo, segni.virgola, out);
    return out;
}

// The marks are fixed at construction: a locale set later is not noticed, so build a new object
// for each pass.
ImportiInByte::ImportiInByte()
{
    const QLocale loc;
    m_meno = Byte(loc.negativeSign());
    m_gruppo = Byte(loc.groupSeparator());
    m_virgola = Byte(loc.decimalPoint());
    // A locale without a group separator writes none.
    m_valido = m_meno && m_virgola && (m_gruppo || loc.groupSeparator().isEmpty());
}

QByteArrayView ImportiInByte::operator()(bool dettaglio, double valore)
{
    m_testo.clear();
    PezziNumero p;
    const std::string testo = fisso(valore, dettaglio ? DecDet : DecTot);
    // Marks that do not fit in one byte, or a value fisso cannot write, go through FormatImporto
    // and the code page conversion, so the text is the same either way.
    if (!m_valido || !Pezzi(testo, p)) {
        m_testo = db::toCodepage(FormatImporto(dettaglio, valore)).toStdString();
        return m_testo;
    }
    // One-byte views over the members, which have no terminator. With Italian marks and two
    // decimals, 1234.5 becomes "1.234,50".
    const std::string_view meno(&m_meno, 1), gruppo(&m_gruppo, m_gruppo ? 1 : 0), virgola(&m_virgola, 1);
    Scrivi(p, m_gruppo != 0, meno, gruppo, virgola, m_testo);
    return m_testo;
}

QString TestoNumero(double valore)
{
    if (!std::isfinite(valore))
        return QStringLiteral("0");
    char buf[400];
    std::to_chars_result r;
    // Below 1e18 the cast to long long cannot overflow, and it turns negative zero into "0".
    // Larger whole values take the other branch, which in fixed notation writes no exponent
    // either.
    if (valore == std::trunc(valore) && std::fabs(valore) < 1e18)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(valore));
    else
        r = std::to_chars(buf, buf + sizeof buf, valore, std::chars_format::fixed); // shortest
    return QString::fromLatin1(buf, r.ptr - buf);
}

bool LeggiIntero(const QString &testo, qint64 &valore)
{
    const QString t = testo.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    // The limit of 18 counts the sign. Even 18 digits fit a qint64, so the conversion below cannot
    // overflow. A refusal here leaves valore untouched.
    if (i == t.size() || t.size() > 18)
        return false;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return false;
    bool ok = false;
    valore = t.toLongLong(&ok);
    return ok;
}

bool NumeroArticolo(const db::CurrentRow &riga, const db::Field &codice, qint64 &n)
{
    // A number cell's bytes past 15 digits are not what its text shows (the text of a double).
    const db::FieldType tipo = codice.type();
    const bool testo = tipo == db::FieldType::Character;
    if (!testo && tipo != db::FieldType::Numeric && tipo != db::FieldType::Float)
        return LeggiIntero(riga.text(codice), n);
    QByteArrayView b = riga.bytes(codice);
    while (!b.isEmpty() && b.front() == ' ')
        b = b.sliced(1);
    QByteArrayView cifre = b;
    const bool negativo = !cifre.isEmpty() && cifre.front() == '-';
    if (!cifre.isEmpty() && (cifre.front() == '+' || negativo))
        cifre = cifre.sliced(1);
    // The fast path must agree with LeggiIntero, so it applies the same limit of 18 with the sign
    // included. Any other byte, even a trailing blank, leaves the decision to the cell's text.
    if (cifre.isEmpty() || b.size() > 18 || (!testo && cifre.size() > 15) ||
        !std::all_of(cifre.begin(), cifre.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return LeggiIntero(riga.text(codice), n);
    qint64 v = 0;
    for (const char c : cifre)
        v = v * 10 + (c - '0');
    n = negativo ? -v : v;
    return true;
}

QString FormatImporto(bool Dettaglio, double Valore)
{
    return LTrim(FormatNumero(Valore, Dettaglio ? DecDet : DecTot));
}

QString DecFormat(int Totali)
{
    return QStringLiteral(",0.") + QString(Totali != 0 ? DecTot : DecDet, QLatin1Char('0'));
}

QString FormatQuantita(double quantita)
{
    const bool intero = std::isfinite(quantita) && quantita == std::trunc(quantita);
    // 12 becomes "12" behind six blanks. A text longer than eight characters is not cut.
    return FormatNumero(quantita, intero ? 0 : DecQta).rightJustified(8, QLatin1Char(' '));
}

QString LTrim(const QString &testo)
{
    int i = 0;
    while (i < testo.size() && testo[i] == QLatin1Char(' '))
        ++i;
    return testo.mid(i);
}

QString FormatCap(const QString &cap)
{
    if (cap.isEmpty() || cap.size() > 5)
        return {};
    // The postal code 184 becomes "00184 ".
    return cap.rightJustified(5, QLatin1Char('0')) + QLatin1Char(' ');
}

QString EscapeApici(const QString &testo)
{
    QString out = testo;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

bool ParseDataDoc(QDate &DataDoc, const QString &testo)
{
    const QDate d = dataDoc(testo);
    if (!d.isValid()) {
        mostraInfo(MsgDataNonValida);
        return false;
    }
    DataDoc = d;
    return true;
}

QString MakeMyData(const QString &testo)
{
    QDate d;
    if (!ParseDataDoc(d, testo))
        d = plat::Clock::today();
    QString k = chiave(d);
    // Years 1 to 99 make keys beginning with "00", so this is where a year typed with two digits
    // gets its century.
    if (k.startsWith(QLatin1String("19")) || k.startsWith(QLatin1String("00")))
        k.replace(0, 2, QStringLiteral("20"));
    return k;
}

QString DataToMyData(const QString &testo)
{
    const QDate d = dataDoc(testo);
    // The fallback is itself eight digits long and sorts before every real key from the year 1000
    // onward.
    return d.isValid() ? chiave(d) : QStringLiteral("10000000");
}

QDate LeggiData(const QString &testo)
{
    const QStringList p = testo.trimmed().split(QLatin1Char('/'));
    // Stricter than dataDoc: exactly three pieces of bare digits, so "1 /2/2024" fails here though
    // dataDoc takes it.
    if (p.size() != 3 || !soloCifre(p[0], 1, 2) || !soloCifre(p[1], 1, 2))
        return {};
    int anno = 0;
    if (soloCifre(p[2], 4, 4))
        anno = p[2].toInt();
    else if (soloCifre(p[2], 2, 2))
        anno = 2000 + p[2].toInt();
    else
        return {};
    if (anno < 1)
        return {};
    // QDate is invalid for an impossible day such as 31/02, so callers need only test isValid.
    return QDate(anno, p[1].toInt(), p[0].toInt());
}

bool CheckData(const QString &testo)
{
    if (LeggiData(testo).isValid())
        return true;
    mostraInfo(MsgDataNonValida);
    return false;
}

QString TestoData(const QDate &data)
{
    if (!data.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(data.day(), 2, 10, QLatin1Char('0'))
        .arg(data.month(), 2, 10, QLatin1Char('0'))
        .arg(data.year(), 4, 10, QLatin1Char('0'));
}

QString FormatNumAnno(const QString &numero)
{
    qint64 n = 0;
    // The bounds also turn very large whole numbers into "1".
    if (!LeggiIntero(numero, n) || n > 1000000000000LL || n < -1000000000000LL)
        return QStringLiteral("1");
    return QString::number(n + 100000);
}

int SeqNumAnno(double valore)
{
    if (!std::isfinite(valore))
        return 1;
    if (valore >= 100000) {
        const QString t = TestoNumero(valore);
        qint64 n = 0;
        // For 2024100015 the piece is "00015", read as 15. A fraction that reaches into these five
        // characters makes the reading fail and gives 1.
        if (!LeggiIntero(t.mid(5, 5), n))
            return 1;
        return int(n);
    }
    const double intera = std::trunc(valore);
    // Values from 100000 up have already returned, so only the lower end could overflow the cast
    // to int.
    if (intera < -2147483647.0)
        return 1;
    return int(intera);
}

// Needs larghezza readable bytes at p and writes exactly eight bytes to k, without a terminator. k
// is written only on success: "05/03/2024" gives 20240305.
bool ChiaveDataSemplice(const char *p, int larghezza, char k[8])
{
    const auto cifra = [](char c) { return c >= '0' && c <= '9'; };
    // The width is tested first, so a narrow cell is never read past its end.
    if (larghezza < 10 || !cifra(p[0]) || !cifra(p[1]) || p[2] != '/' || !cifra(p[3]) || !cifra(p[4]) ||
        p[5] != '/' || !cifra(p[6]) || !cifra(p[7]) || !cifra(p[8]) || !cifra(p[9]))
        return false;
    // Only blank or NUL padding may follow the date; anything else rejects the cell.
    for (int i = 10; i < larghezza; ++i)
        if (p[i] != ' ' && p[i] != '\0')
            return false;
    const int g = (p[0] - '0') * 10 + (p[1] - '0'), m = (p[3] - '0') * 10 + (p[4] - '0');
    const int a = (p[6] - '0') * 1000 + (p[7] - '0') * 100 + (p[8] - '0') * 10 + (p[9] - '0');
    if (a < 1 || !QDate::isValid(a, m, g))
        return false;
    std::memcpy(k, p + 6, 4);
    std::memcpy(k + 4, p + 3, 2);
    std::memcpy(k + 6, p, 2);
    return true;
}

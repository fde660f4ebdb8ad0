#include "Giacenze.h"

#include "db/Dbf.h"
#include "db/DbfHeader.h"
#include "db/FileIo.h"
#include "db/NumberText.h"
#include "db/Table.h"
#include "foundation/shared/DataRiga.h"
#include "foundation/shared/Routines.h"
#include "foundation/shared/Scansione.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

double Accum1[AccumSize];
double Accum2[AccumSize];
double Accum3[AccumSize];

namespace {

// A number cell as the engine reads it (numtext::tryParse), with a short way for the usual
// "  -123.450": up to 15 digits make an exact integer, and one division by an exact power of ten
// gives the same correctly rounded value.
bool numero(const char *p, int width, double &valore)
{
    static constexpr double potenze[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *q = p;
    const char *fine = p + width;
    while (q < fine && *q == ' ')
        ++q;
    bool negativo = false;
    if (q < fine && *q == '-') {
        negativo = true;
        ++q;
    }
    uint64_t m = 0;
    int cifre = 0, decimali = 0;
    bool punto = false;
    for (; q < fine; ++q) {
        const char c = *q;
        if (c >= '0' && c <= '9') {
            m = m * 10 + uint64_t(c - '0');
            ++cifre;
            decimali += punto;
        } else if (c == '.' && !punto) {
            punto = true;
        } else {
            break;
        }
    }
    while (q < fine && *q == ' ')
        ++q;
    if (q != fine || cifre == 0 || cifre > 15)
        return db::numtext::tryParse(p, width, valore);
    const double v = double(m) / potenze[decimali];
    valore = negativo ? -v : v;
    return true;
}

// A number cell laid out as dBASE writes one: blanks, an optional "-", the digits and, when the
// column has decimals, "." and exactly that many digits, up to 15 digits in all. The digits as a
// whole number in `m`; false for anything else (then `numero` reads it).
inline bool cifreColonna(const char *p, const db::FieldDef &f, bool &negativo, uint64_t &m)
{
    const char *q = p;
    const char *const fine = p + f.width;
    while (q < fine && *q == ' ')
        ++q;
    negativo = q < fine && *q == '-';
    q += negativo;
    const char *const punto = f.decimals > 0 ? fine - f.decimals - 1 : fine;
    const long cifre = (fine - q) - (f.decimals > 0);
    if (q > punto || cifre < 1 || cifre > 15 || (f.decimals > 0 && *punto != '.'))
        return false;
    uint64_t v = 0;
    for (; q < punto; ++q) {
        const unsigned c = unsigned(uchar(*q)) - '0';
        if (c > 9)
            return false;
        v = v * 10 + c;
    }
    for (q = punto + (f.decimals > 0); q < fine; ++q) {
        const unsigned c = unsigned(uchar(*q)) - '0';
        if (c > 9)
            return false;
        v = v * 10 + c;
    }
    m = v;
    return true;
}

// The number in a numeric cell, as `numero` reads it, the usual layout read the short way.
inline bool numeroColonna(const char *riga, const db::FieldDef &f, double &valore)
{
    static constexpr double potenze[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    bool negativo = false;
    uint64_t m = 0;
    if (f.decimals > 15 || !cifreColonna(riga + f.offset, f, negativo, m))
        return numero(riga + f.offset, f.width, valore);
    const double v = double(m) / potenze[f.decimals];
    valore = negativo ? -v : v;
    return true;
}

// A whole number in a cell: the value of a numeric cell that has no fraction, or a text cell
// holding only digits (blanks around them and a sign allowed). Blank is not a number.
bool intero(const char *riga, const db::FieldDef &f, qint64 &valore)
{
    const char *p = riga + f.offset;
    if (f.isNumber()) {
        bool negativo = false;
        uint64_t m = 0;
        if (f.decimals == 0 && cifreColonna(p, f, negativo, m)) {
            valore = negativo ? -qint64(m) : qint64(m);
            return true;
        }
        double v = 0;
        if (!numero(p, f.width, v) || !std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 1e15)
            return false;
        valore = qint64(v);
        return true;
    }
    const char *fine = p + f.width;
    while (p < fine && (*p == ' ' || *p == '\0'))
        ++p;
    while (fine > p && (fine[-1] == ' ' || fine[-1] == '\0'))
        --fine;
    bool negativo = false;
    if (p < fine && (*p == '+' || *p == '-'))
        negativo = *p++ == '-';
    if (p == fine || fine - p > 18)
        return false;
    qint64 v = 0;
    for (; p < fine; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
    }
    valore = negativo ? -v : v;
    return true;
}

// A one-character text cell holding exactly `c` (trailing blanks ignored).
bool testoUguale(const char *riga, const db::FieldDef &f, char c)
{
    const char *p = riga + f.offset;
    if (f.width < 1 || p[0] != c)
        return false;
    for (int i = 1; i < f.width; ++i)
        if (p[i] != ' ' && p[i] != '\0')
            return false;
    return true;
}

// One row's contribution: the article, whether the line is of the current year, and its
// quantity (a credit-note line's already turned round).
struct Contributo {
    qint32 articolo;
    bool corrente;
    double quantita;
};

// Reads and decodes the blocks of a table on a few threads (the copy from the page cache and the
// number parsing are most of the work), then hands the contributions to `aggiungi` on the
// calling thread in row order, so the sums are exactly those of one pass from the first row to
// the last. `fabbrica` makes one row decoder per thread: bool(const char *riga, Contributo &).
template <class Fabbrica, class Aggiungi> void somma(const Scansione &scan, Fabbrica fabbrica, Aggiungi aggiungi)
{
    // Nearly every line gives a contribution: each block's room is taken once.
    const size_t perBlocco = scan.righePerBlocco();
    const auto blocchi = scan.perBlocchi<Contributo>([&fabbrica, perBlocco] {
        return [decodifica = fabbrica(), perBlocco](const char *riga, std::vector<Contributo> &blocco) mutable {
            Contributo c{};
            if (decodifica(riga, c)) {
                if (blocco.capacity() == 0)
                    blocco.reserve(perBlocco);
                blocco.push_back(c);
            }
        };
    });
    for (const std::vector<Contributo> &blocco : blocchi)
        for (const Contributo &c : blocco)
            aggiungi(c);
}

// The stock last computed and the files it was computed from, as their names and times said
// before they were read: while none of them has been written since (a write moves its change
// time, a copy over it its identity), the same sums come out, and they are copied back instead
// of reading a million lines again. One for each way of counting: the inventory's count by year
// and the plain count of the screens it is opened from alternate, and each would undo the other.
// One pass over the line files gives both.
struct Fatte {
    bool valide = false;
    bool conPreventivi = false;
    int anno = 0;
    std::vector<QByteArray> file; // path, device, identity, size, times of each table read
    std::vector<double> accum[3];
};

Fatte &fatte(bool perAnno)
{
    static Fatte f[2];
    return f[perAnno ? 1 : 0];
}

// What identifies `tabella`'s file now; empty when it cannot be looked at, or when it was written
// so lately (`adesso`, nanoseconds) that a second write within the same tick of the system's
// file clock would leave its times as they are.
QByteArray statoFile(db::Database &db, const QString &tabella, long long adesso)
{
    const QString path = db.resolve(tabella);
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const auto ns = [](const struct timespec &t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; };
    if (std::max(ns(st.st_mtim), ns(st.st_ctim)) > adesso - 200000000LL)
        return {};
    QByteArray out = QFile::encodeName(path);
    for (const long long v :
         {(long long)st.st_dev, (long long)st.st_ino, (long long)st.st_size, (long long)st.st_mtim.tv_sec,
          (long long)st.st_mtim.tv_nsec, (long long)st.st_ctim.tv_sec, (long long)st.st_ctim.tv_nsec})
        out += '/' + QByteArray::number(v);
    return out;
}

} // namespace

QByteArray ImprontaTabella(db::Database &db, const QString &tabella)
{
    struct timespec ora {};
    ::clock_gettime(CLOCK_REALTIME, &ora);
    return statoFile(db, tabella, (long long)ora.tv_sec * 1000000000LL + ora.tv_nsec);
}

namespace {

// One stock count: what it reads, decided on the calling thread (the files found, their state
// taken before they are read), and what it gives: both ways of counting from the same pass, so
// the inventory opened from the article archive finds its count by year already made.
struct Conteggio {
    bool conPreventivi = false;
    int anno = 0;
    std::vector<QString> tabelle, percorsi;
    std::vector<QByteArray> file; // statoFile of each, before the reading
    bool ogniFile = true;
    std::vector<double> accum[2][3]; // [perAnno][Accum1, Accum2, Accum3]
    std::exception_ptr errore;
    std::exception_ptr erroreAnno; // a table without DATAREG: no count by year
};

const char *const kTabelle[] = {"ARCART_A", "ARCART_C", "ARCART_R", "ARCART_D",
                                "ARCART_P", "ARCART_F", "ARCART_V", "ARCART_B"};

// The sums of `c`'s tables into its own arrays: touches nothing shared, so it may run on a thread
// of its own while the program reads other tables.
void conta(Conteggio &c)
{
    try {
        for (auto &modo : c.accum)
            for (auto &a : modo)
                a.assign(AccumSize, 0.0);
        double *const t1 = c.accum[0][0].data(), *const t2 = c.accum[0][1].data();
        double *const a1 = c.accum[1][0].data(), *const a2 = c.accum[1][1].data(), *const a3 = c.accum[1][2].data();
        const int AnnoCorrente = c.anno;
        for (size_t k = 0; k < c.tabelle.size(); ++k) {
            const QByteArray nome = c.tabelle[k].toLatin1();
            // How the table moves the stock: the sign of its lines among the loads or the unloads
            // (of every year, and of the current year in the count by year), and in a3 for the
            // other years; in ARCART_V lines with TIPO "N" are credit-note lines, counted the
            // other way.
            const bool carico = nome == "ARCART_A" || nome == "ARCART_C" || nome == "ARCART_R";
            double *const tutti = carico ? t1 : t2;
            double *const accum = carico ? a1 : a2;
            const double segno = nome == "ARCART_R" ? -1 : +1;
            const double segnoAltriAnni = carico ? segno : -1;
            Scansione scan(c.percorsi[k], c.tabelle[k]);
            const db::FieldDef &codice = scan.campo("CODICE");
            const db::FieldDef &quantita = scan.campo("QUANTITA");
            const db::FieldDef *tipo = nome == "ARCART_V" ? &scan.campo("TIPO") : nullptr;
            const db::FieldDef *datareg = scan.trova("DATAREG");
            if (!datareg && !c.erroreAnno) {
                try {
                    scan.campo("DATAREG");
                } catch (...) {
                    c.erroreAnno = std::current_exception();
                }
            }
            somma(
                scan,
                [&] {
                    // The lines of one document share their date: the year of the last date text read
                    // is kept.
                    return [&, ultimaData = QByteArray(), ultimaCorrente = false](const char *riga,
                                                                                  Contributo &out) mutable {
                        qint64 n = 0;
                        if (!intero(riga, codice, n) || n < 0 || n > 30000)
                            return false;
                        double q = 0;
                        if (!numeroColonna(riga, quantita, q))
                            q = 0;
                        if (tipo && testoUguale(riga, *tipo, 'N'))
                            q = -q;
                        if (datareg) {
                            const char *d = riga + datareg->offset;
                            if (ultimaData.size() != datareg->width ||
                                std::memcmp(ultimaData.constData(), d, size_t(datareg->width)) != 0) {
                                ultimaData = QByteArray(d, datareg->width);
                                int anno = 0;
                                char k[8];
                                if (ChiaveDataSemplice(d, datareg->width, k)) {
                                    anno = (k[0] - '0') * 1000 + (k[1] - '0') * 100 + (k[2] - '0') * 10 + (k[3] - '0');
                                } else {
                                    const QString chiave = DataToMyData(db::cell::text(riga, *datareg));
                                    anno = QStringView(chiave).left(4).toInt();
                                }
                                ultimaCorrente = anno == AnnoCorrente;
                            }
                        }
                        out = {qint32(n), ultimaCorrente, q};
                        return true;
                    };
                },
                [&](const Contributo &r) {
                    tutti[r.articolo] += segno * r.quantita;
                    if (r.corrente)
                        accum[r.articolo] += segno * r.quantita;
                    else
                        a3[r.articolo] += segnoAltriAnni * r.quantita;
                });
        }
    } catch (...) {
        c.errore = std::current_exception();
    }
}

// The count started and not yet taken, and whether the last one taken failed (then the arrays hold
// no stock). A count still running when the program ends is waited for.
struct InCorso {
    std::unique_ptr<Conteggio> conteggio;
    std::thread filo;
    bool perAnno = false; // the way of counting the arrays get when the count is taken
    bool fallito = false;
    std::exception_ptr daDire; // the failure not yet thrown
    ~InCorso()
    {
        if (filo.joinable())
            filo.join();
    }
};

InCorso &inCorso()
{
    static InCorso c;
    return c;
}

int letture = 0; // passes begun, on the caller's thread

// Puts the sums of one way of counting in the arrays.
void metti(const std::vector<double> (&accum)[3])
{
    std::copy(accum[0].begin(), accum[0].end(), std::begin(Accum1));
    std::copy(accum[1].begin(), accum[1].end(), std::begin(Accum2));
    std::copy(accum[2].begin(), accum[2].end(), std::begin(Accum3));
}

// Waits for the count started, if any, and puts its sums in the arrays (and in the copies kept).
void prendi()
{
    InCorso &ic = inCorso();
    if (ic.filo.joinable())
        ic.filo.join();
    if (!ic.conteggio)
        return;
    const std::unique_ptr<Conteggio> c = std::move(ic.conteggio);
    const std::exception_ptr errore = c->errore ? c->errore : ic.perAnno ? c->erroreAnno : nullptr;
    if (errore) {
        std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
        std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
        std::fill(std::begin(Accum3), std::end(Accum3), 0.0);
        ic.fallito = true;
        ic.daDire = errore;
    } else {
        metti(c->accum[ic.perAnno ? 1 : 0]);
    }
    if (c->errore || !c->ogniFile)
        return;
    for (const bool perAnno : {false, true}) {
        if (perAnno && c->erroreAnno)
            continue;
        Fatte &f = fatte(perAnno);
        f.conPreventivi = c->conPreventivi;
        f.anno = c->anno;
        f.file = c->file;
        for (int i = 0; i < 3; ++i)
            f.accum[i] = std::move(c->accum[perAnno ? 1 : 0][i]);
        f.valide = true;
    }
}

// Prepares the count. nullptr when nothing is to be read: the copy kept holds the sums and they
// are in the arrays now, or the count under way reads the same files as they are now and is left
// to run (a screen opened right after the count was started for it).
std::unique_ptr<Conteggio> prepara(db::Database &db, bool PerAnno, bool ConPreventivi, int AnnoCorrente)
{
    InCorso &ic = inCorso();
    auto c = std::make_unique<Conteggio>();
    c->conPreventivi = ConPreventivi;
    c->anno = AnnoCorrente;
    struct timespec ora {};
    ::clock_gettime(CLOCK_REALTIME, &ora);
    const long long adesso = (long long)ora.tv_sec * 1000000000LL + ora.tv_nsec;
    for (const char *t : kTabelle) {
        if (!ConPreventivi && std::strcmp(t, "ARCART_P") == 0)
            continue;
        c->tabelle.push_back(QLatin1String(t));
        c->file.push_back(statoFile(db, QLatin1String(t), adesso));
        c->ogniFile = c->ogniFile && !c->file.back().isEmpty();
    }
    const Conteggio *sotto = ic.conteggio.get();
    if (sotto && ic.filo.joinable() && c->ogniFile && sotto->ogniFile && sotto->conPreventivi == ConPreventivi &&
        sotto->anno == AnnoCorrente && sotto->file == c->file) {
        ic.perAnno = PerAnno;
        ic.fallito = false;
        ic.daDire = nullptr;
        return nullptr;
    }
    prendi(); // a count before this one is not left to land on top of it
    ic.perAnno = PerAnno;
    ic.fallito = false;
    ic.daDire = nullptr;
    Fatte &f = fatte(PerAnno);
    if (c->ogniFile && f.valide && f.conPreventivi == ConPreventivi && f.anno == AnnoCorrente &&
        f.file == c->file) {
        metti(f.accum);
        return nullptr;
    }
    f.valide = false;
    ++letture;
    try {
        for (const QString &t : c->tabelle)
            c->percorsi.push_back(Scansione::percorso(db, t));
    } catch (...) {
        c->errore = std::current_exception();
    }
    return c;
}

} // namespace

void AvviaGiacenze(db::Database &db, bool PerAnno, bool ConPreventivi, int AnnoCorrente)
{
    std::unique_ptr<Conteggio> c = prepara(db, PerAnno, ConPreventivi, AnnoCorrente);
    if (!c)
        return;
    InCorso &ic = inCorso();
    ic.conteggio = std::move(c);
    if (!ic.conteggio->errore)
        ic.filo = std::thread([c = ic.conteggio.get()] { conta(*c); });
}

int LettureRigheGiacenze()
{
    return letture;
}

bool GiacenzePronte()
{
    prendi();
    return !inCorso().fallito;
}

void AttendiGiacenze()
{
    prendi();
    InCorso &ic = inCorso();
    if (ic.daDire)
        std::rethrow_exception(std::exchange(ic.daDire, nullptr));
}

void CalcolaGiacenze(db::Database &db, bool PerAnno, bool ConPreventivi, int AnnoCorrente)
{
    std::unique_ptr<Conteggio> c = prepara(db, PerAnno, ConPreventivi, AnnoCorrente);
    if (!c) {
        AttendiGiacenze(); // the count under way, if it was kept
        return;
    }
    if (!c->errore)
        conta(*c);
    inCorso().conteggio = std::move(c);
    AttendiGiacenze();
}

void CalcolaSaldi(db::Database &db, bool IsCliente)
{
    prendi(); // a stock count still running lands before these sums, never on them
    std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
    std::fill(std::begin(Accum2), std::end(Accum2), 0.0);

    {
        Scansione scan(db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"));
        const db::FieldDef &chiave = scan.campo(IsCliente ? "NUMCLI" : "NUMFOR");
        const db::FieldDef &totale = scan.campo("TOTALE");
        const db::FieldDef &tipo = scan.campo("TIPO");
        const db::FieldDef *srata[4] = {&scan.campo("SRATA1"), &scan.campo("SRATA2"), &scan.campo("SRATA3"),
                                        &scan.campo("SRATA4")};
        const db::FieldDef *prata[4] = {&scan.campo("PRATA1"), &scan.campo("PRATA2"), &scan.campo("PRATA3"),
                                        &scan.campo("PRATA4")};
        scan.perOgniRiga([&](const char *riga) {
            qint64 k = 0;
            if (!intero(riga, chiave, k) || k < 0 || k > 29999)
                return;
            const bool negativo = testoUguale(riga, tipo, 'N') || testoUguale(riga, tipo, 'R');
            const double importo = db::cell::number(riga, totale);
            Accum2[k] += negativo ? -importo : importo;
            double pagato = 0;
            for (int i = 0; i < 4; ++i)
                if (db::cell::logical(riga, *srata[i]))
                    pagato += db::cell::number(riga, *prata[i]);
            if (pagato > 0)
                Accum1[k] += negativo ? -pagato : pagato;
        });
    }
    {
        Scansione scan(db, QStringLiteral("ACCONTI"));
        const db::FieldDef &cliente = scan.campo("ISCLIENTE");
        const db::FieldDef &numcli = scan.campo("NUMCLI");
        const db::FieldDef &acconto = scan.campo("ACCONTO");
        scan.perOgniRiga([&](const char *riga) {
            qint64 k = 0;
            if (db::cell::logical(riga, cliente) != IsCliente || !intero(riga, numcli, k) || k < 0 ||
                k > 29999)
                return;
            Accum1[k] += db::cell::number(riga, acconto);
        });
    }
    if (IsCliente) {
        Scansione scan(db, QStringLiteral("RICEVUTE"));
        const db::FieldDef &numcli = scan.campo("NUMCLI");
        const db::FieldDef &totale = scan.campo("TOTALE");
        scan.perOgniRiga([&](const char *riga) {
            qint64 k = 0;
            if (!intero(riga, numcli, k) || k < 0 || k > 29999)
                return;
            Accum2[k] += db::cell::number(riga, totale);
        });
    }
}

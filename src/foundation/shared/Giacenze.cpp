#include "Giacenze.h"

#include "db/Dbf.h"
#include "db/DbfHeader.h"
#include "db/FileIo.h"
#include "db/NumberText.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "foundation/shared/Scansione.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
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

// A whole number in a cell: the value of a numeric cell that has no fraction, or a text cell
// holding only digits (blanks around them and a sign allowed). Blank is not a number.
bool intero(const char *riga, const db::FieldDef &f, qint64 &valore)
{
    const char *p = riga + f.offset;
    if (f.isNumber()) {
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

// How a line table moves the stock: the sign of its lines in Accum1 (loads) or Accum2 (unloads)
// for the current year, and in Accum3 for the other years.
struct Movimento {
    const char *tabella;
    double *accum;
    double segno;
    double segnoAltriAnni;
    bool noteCredito; // ARCART_V: lines with TIPO "N" are credit-note lines, counted the other way
};

// One row's contribution: the array entry and the signed quantity.
struct Contributo {
    double *dove;
    double quantita;
};

// Reads and decodes the blocks of a table on a few threads (the copy from the page cache and the
// number parsing are most of the work), then adds the contributions on the calling thread in
// row order, so the sums are exactly those of one pass from the first row to the last.
// `fabbrica` makes one row decoder per thread: bool(const char *riga, Contributo &).
template <class Fabbrica> void somma(const Scansione &scan, Fabbrica fabbrica)
{
    const auto blocchi = scan.perBlocchi<Contributo>([&fabbrica] {
        return [decodifica = fabbrica()](const char *riga, std::vector<Contributo> &blocco) mutable {
            Contributo c{};
            if (decodifica(riga, c))
                blocco.push_back(c);
        };
    });
    for (const std::vector<Contributo> &blocco : blocchi)
        for (const Contributo &c : blocco)
            *c.dove += c.quantita;
}

// The stock last computed and the files it was computed from, as their names and times said
// before they were read: while none of them has been written since (a write moves its change
// time, a copy over it its identity), the same sums come out, and they are copied back instead
// of reading a million lines again. One for each way of counting: the inventory's count by year
// and the plain count of the screens it is opened from alternate, and each would undo the other.
struct Fatte {
    bool valide = false;
    bool perAnno = false, conPreventivi = false;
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

void CalcolaGiacenze(db::Database &db, bool PerAnno, bool ConPreventivi, int AnnoCorrente)
{
    const char *const tabelle[] = {"ARCART_A", "ARCART_C", "ARCART_R", "ARCART_D",
                                   "ARCART_P", "ARCART_F", "ARCART_V", "ARCART_B"};
    std::vector<QByteArray> file;
    bool ogniFile = true;
    struct timespec ora {};
    ::clock_gettime(CLOCK_REALTIME, &ora);
    const long long adesso = (long long)ora.tv_sec * 1000000000LL + ora.tv_nsec;
    for (const char *t : tabelle) {
        if (!ConPreventivi && std::strcmp(t, "ARCART_P") == 0)
            continue;
        file.push_back(statoFile(db, QLatin1String(t), adesso));
        ogniFile = ogniFile && !file.back().isEmpty();
    }
    Fatte &f = fatte(PerAnno);
    if (ogniFile && f.valide && f.perAnno == PerAnno && f.conPreventivi == ConPreventivi &&
        f.anno == AnnoCorrente && f.file == file) {
        std::copy(f.accum[0].begin(), f.accum[0].end(), std::begin(Accum1));
        std::copy(f.accum[1].begin(), f.accum[1].end(), std::begin(Accum2));
        std::copy(f.accum[2].begin(), f.accum[2].end(), std::begin(Accum3));
        return;
    }
    f.valide = false;

    std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
    std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
    std::fill(std::begin(Accum3), std::end(Accum3), 0.0);

    const Movimento movimenti[] = {
        {"ARCART_A", Accum1, +1, +1, false}, {"ARCART_C", Accum1, +1, +1, false},
        {"ARCART_R", Accum1, -1, -1, false}, {"ARCART_D", Accum2, +1, -1, false},
        {"ARCART_P", Accum2, +1, -1, false}, {"ARCART_F", Accum2, +1, -1, false},
        {"ARCART_V", Accum2, +1, -1, true},  {"ARCART_B", Accum2, +1, -1, false},
    };
    for (const Movimento &m : movimenti) {
        if (!ConPreventivi && std::strcmp(m.tabella, "ARCART_P") == 0)
            continue;
        Scansione scan(db, QLatin1String(m.tabella));
        const db::FieldDef &codice = scan.campo("CODICE");
        const db::FieldDef &quantita = scan.campo("QUANTITA");
        const db::FieldDef *tipo = m.noteCredito ? &scan.campo("TIPO") : nullptr;
        const db::FieldDef *datareg = PerAnno ? &scan.campo("DATAREG") : nullptr;
        double *const accum = m.accum;
        const double segno = m.segno, segnoAltriAnni = m.segnoAltriAnni;
        somma(scan, [&] {
            // The lines of one document share their date: the year of the last date text read is kept.
            return [&, ultimaData = QByteArray(), ultimaCorrente = false](const char *riga,
                                                                          Contributo &c) mutable {
                qint64 n = 0;
                if (!intero(riga, codice, n) || n < 0 || n > 30000)
                    return false;
                double q = 0;
                if (!numero(riga + quantita.offset, quantita.width, q))
                    q = 0;
                if (tipo && testoUguale(riga, *tipo, 'N'))
                    q = -q;
                if (datareg) {
                    const char *d = riga + datareg->offset;
                    if (ultimaData.size() != datareg->width ||
                        std::memcmp(ultimaData.constData(), d, size_t(datareg->width)) != 0) {
                        ultimaData = QByteArray(d, datareg->width);
                        const QString chiave = DataToMyData(db::cell::text(riga, *datareg));
                        ultimaCorrente = QStringView(chiave).left(4).toInt() == AnnoCorrente;
                    }
                    if (!ultimaCorrente) {
                        c = {&Accum3[n], segnoAltriAnni * q};
                        return true;
                    }
                }
                c = {&accum[n], segno * q};
                return true;
            };
        });
    }
    if (ogniFile) {
        f.perAnno = PerAnno;
        f.conPreventivi = ConPreventivi;
        f.anno = AnnoCorrente;
        f.file = std::move(file);
        f.accum[0].assign(std::begin(Accum1), std::end(Accum1));
        f.accum[1].assign(std::begin(Accum2), std::end(Accum2));
        f.accum[2].assign(std::begin(Accum3), std::end(Accum3));
        f.valide = true;
    }
}

void CalcolaSaldi(db::Database &db, bool IsCliente)
{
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

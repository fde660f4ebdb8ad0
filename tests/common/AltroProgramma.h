#pragma once

// Another program writing a table of DATI while ours holds it open: a process of its own (Debian's
// python3) that writes the file's bytes as a dBASE program does: a cell of a row, rows written in
// place or added at the end piece by piece (the header's count after them), a row marked deleted.
// And the figures a screen should show, summed from the table as python3-dbfread reads it now.

#include "Peers.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace altro {

inline const char *kScript = R"(
import struct, sys
path, op = sys.argv[1], sys.argv[2]
args = sys.argv[3:]
if op == 'replace':
    with open(path, 'r+b') as f:
        data = f.read()
        old, new = args[0].encode('cp1252'), args[1].encode('cp1252')
        at = data.find(old)
        if at < 0 or len(old) != len(new):
            sys.exit('not found: ' + args[0])
        f.seek(at)
        f.write(new)
    sys.exit(0)
with open(path, 'r+b') as f:
    head = f.read(32)
    count = struct.unpack('<I', head[4:8])[0]
    hlen, rlen = struct.unpack('<HH', head[8:12])
    f.seek(32)
    cols, offset = {}, 1
    while True:
        d = f.read(32)
        if d[0] == 0x0D:
            break
        name = d[:11].split(b'\0')[0].decode('ascii')
        kind, width, dec = chr(d[11]), d[16], d[17]
        cols[name] = (kind, offset, width)
        offset += width
    def put(row, assignments):
        for a in assignments:
            name, value = a.split('=', 1)
            kind, off, width = cols[name]
            v = value.encode('cp1252')
            v = v.rjust(width) if kind in 'NF' else v.ljust(width)
            if len(v) != width:
                sys.exit('too wide: ' + a)
            row[off:off + width] = v
    if op == 'set':
        r = int(args[0])
        f.seek(hlen + r * rlen)
        row = bytearray(f.read(rlen))
        put(row, args[1:])
        f.seek(hlen + r * rlen)
        f.write(row)
    elif op == 'append':
        f.seek(hlen + int(args[0]) * rlen)
        row = bytearray(f.read(rlen))
        row[0:1] = b' '
        put(row, args[1:])
        f.seek(hlen + count * rlen)
        f.write(row + b'\x1a')
        f.seek(4)
        f.write(struct.pack('<I', count + 1))
        print(count)
    elif op == 'delete':
        f.seek(hlen + int(args[0]) * rlen)
        f.write(b'*')
    f.flush()
)";

inline void scrivi(const QString &dbf, const QString &op, const QStringList &args, QByteArray *out = nullptr)
{
    const peers::Result r = peers::python(QString::fromLatin1(kScript), QStringList{dbf, op} + args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    if (out)
        *out = r.out;
}

// Cells of row `riga` written in place ("PREZZO1=77").
inline void scriviCelle(const QString &dbf, int riga, const QStringList &celle)
{
    scrivi(dbf, QStringLiteral("set"), QStringList{QString::number(riga)} + celle);
}

// A copy of row `daRiga` with `celle` changed added at the end; its row number.
inline int aggiungiRiga(const QString &dbf, int daRiga, const QStringList &celle)
{
    QByteArray out;
    scrivi(dbf, QStringLiteral("append"), QStringList{QString::number(daRiga)} + celle, &out);
    return out.trimmed().toInt();
}

// The bytes `vecchio` of any file (a memo's text in its block) written over with `nuovo`, as long.
inline void sostituisci(const QString &file, const QString &vecchio, const QString &nuovo)
{
    scrivi(file, QStringLiteral("replace"), {vecchio, nuovo});
}

inline void cancellaRiga(const QString &dbf, int riga)
{
    scrivi(dbf, QStringLiteral("delete"), {QString::number(riga)});
}

// The other program's change made inside the owner's turn: `azione` runs on the mouse release over
// `bottone` (a "Salva"), just before the button takes it.
class PrimaDelRilascio : public QObject {
  public:
    PrimaDelRilascio(QObject *bottone, std::function<void()> azione) : m_azione(std::move(azione))
    {
        bottone->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && m_azione)
            std::exchange(m_azione, {})();
        return false;
    }

  private:
    std::function<void()> m_azione;
};

// The one row of `dbf` whose column `colonna` holds `valore` (a number or a text), as dbfread reads it.
inline QJsonObject rigaLetta(const QString &dbf, const char *colonna, const QString &valore)
{
    const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys, json
from dbfread import DBF
def testo(v):
    if isinstance(v, float) and v == int(v):
        v = int(v)
    return '' if v is None else str(v).strip()
for row in DBF(sys.argv[1], encoding='cp1252'):
    if testo(row[sys.argv[2]]) == sys.argv[3]:
        print(json.dumps(dict(row), default=str))
)PY"),
                                          {dbf, QLatin1String(colonna), valore});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> righe = r.out.trimmed().split('\n');
    EXPECT_EQ(righe.size(), 1) << r.out.toStdString();
    return QJsonDocument::fromJson(righe.value(0)).object();
}

// Cells by column; each value is a Python expression of `i`: the record number (0-based) of a row
// written in place, the number (0-based) of an appended row among those appended.
using Celle = std::vector<std::pair<QString, QString>>;

struct Scrittura {
    std::vector<std::pair<int, Celle>> inPosto; // rows written in place
    int modello = 0;                            // the row the appended rows start as a copy of
    int aggiunte = 0;                           // rows appended after the last
    Celle nuove;                                // their cells
};

// The other program writes `s` into the table file `file` and ends: one child process. Its time of
// last write moves on by two seconds, so that a write in place is seen wherever the file system
// keeps whole seconds only.
inline void scrivi(const QString &file, const Scrittura &s)
{
    QJsonArray inPosto;
    const auto celle = [](const Celle &c) {
        QJsonObject o;
        for (const auto &[colonna, valore] : c)
            o[colonna] = valore;
        return o;
    };
    for (const auto &[riga, c] : s.inPosto)
        inPosto.append(QJsonObject{{QStringLiteral("row"), riga}, {QStringLiteral("cells"), celle(c)}});
    const QJsonObject richiesta{{QStringLiteral("file"), file},
                           {QStringLiteral("set"), inPosto},
                           {QStringLiteral("from"), s.modello},
                           {QStringLiteral("count"), s.aggiunte},
                           {QStringLiteral("cells"), celle(s.nuove)}};
    const peers::Result r =
        peers::python(QStringLiteral(R"(
import sys, json, os, struct, datetime
richiesta = json.loads(sys.argv[1])
path = richiesta['file']
with open(path, 'r+b') as f:
    head = f.read(32)
    count = struct.unpack('<I', head[4:8])[0]
    header = struct.unpack('<H', head[8:10])[0]
    length = struct.unpack('<H', head[10:12])[0]
    fields, pos = {}, 1
    while True:
        d = f.read(32)
        if d[0] == 0x0D:
            break
        fields[d[:11].split(b'\0')[0].decode('ascii')] = (chr(d[11]), pos, d[16], d[17])
        pos += d[16]
    def cell(name, value):
        kind, at, width, dec = fields[name]
        if kind in 'NF':
            text = ('%.*f' % (dec, value)).encode('ascii').rjust(width)
        elif kind == 'L':
            text = b'T' if value else b'F'
        else:
            text = str(value).encode('cp1252')[:width].ljust(width)
        if len(text) > width:
            sys.exit('%s: %r does not fit %d' % (name, value, width))
        return at, text
    def fill(row, cells, i):
        row = bytearray(row)
        row[0:1] = b' '
        for name, expr in cells.items():
            at, text = cell(name, eval(expr, {'i': i}))
            row[at:at + len(text)] = text
        return bytes(row)
    for change in richiesta['set']:
        at = header + change['row'] * length
        f.seek(at)
        row = f.read(length)
        f.seek(at)
        f.write(fill(row, change['cells'], change['row']))
    if richiesta['count']:
        f.seek(header + richiesta['from'] * length)
        model = f.read(length)
        f.seek(header + count * length)
        for k in range(richiesta['count']):
            f.write(fill(model, richiesta['cells'], k))
        f.write(b'\x1a')
        f.truncate()
        f.seek(4)
        f.write(struct.pack('<I', count + richiesta['count']))
    today = datetime.date.today()
    f.seek(1)
    f.write(bytes([today.year - 1900, today.month, today.day]))
st = os.stat(path)
os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns + 2000000000))
)"),
                      {QString::fromUtf8(QJsonDocument(richiesta).toJson(QJsonDocument::Compact))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
}

// The figures `codice` (Python) leaves in `figure` from `rows`: the live rows of the table file
// `file` as python3-dbfread reads them, each a dict by column, a blank number None; `n(x)` is x
// or 0. Empty when the script fails (the test fails with it).
inline std::vector<double> somme(const QString &file, const QString &codice)
{
    const peers::Result r = peers::python(QStringLiteral(R"(
import sys, json
from dbfread import DBF
rows = list(DBF(sys.argv[1], encoding='cp1252', char_decode_errors='replace', ignore_missing_memofile=True))
def n(x):
    return x or 0
)") + codice + QStringLiteral(R"(
print(json.dumps([float(x) for x in figure]))
)"),
                                          {file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<double> out;
    for (const QJsonValue v : QJsonDocument::fromJson(r.out).array())
        out.push_back(v.toDouble());
    return out;
}

// A figure as a screen shows it ("1.038.798,57", "-6.422.453,88", "17.030") as a number.
inline double numero(QString testo)
{
    testo = testo.trimmed();
    testo.remove(QLatin1Char('.'));
    testo.replace(QLatin1Char(','), QLatin1Char('.'));
    testo.remove(QLatin1Char(' '));
    bool ok = false;
    const double v = testo.toDouble(&ok);
    EXPECT_TRUE(ok) << testo.toStdString();
    return v;
}

} // namespace altro

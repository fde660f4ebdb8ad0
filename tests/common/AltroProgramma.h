#pragma once

// Another program writing a table of DATI while ours holds it open: a process of its own (Debian's
// python3) that writes the file's bytes in place as a dBASE program does: a cell of a row, a row
// added at the end (the header's count with it), a row marked deleted. Row numbers count from 0.

#include "Peers.h"

#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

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

} // namespace altro

// An invoice opened by "Modifica" writes its work lines (the work table emptied, the invoice's
// lines, the blank rows) in one save. Ended at each write step of it, the next start finds every
// table whole, the work lines wholly the ones an earlier opening left or wholly the invoice's, and
// the invoice itself as it was, byte for byte.
#include "ArchiviFixture.h"
#include "ModificaFiglio.h"
#include "AvvioNegozio.h"
#include "FileBytes.h"
#include "PassiFigli.h"
#include "Peers.h"
#include "db/Table.h"
#include "foundation/startup/Data.h"
#include "sales/editor/Vendpage.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <vector>

namespace {

// Lines of the large invoice: more than the engine holds in one block of rows (16,384).
constexpr int kRigheMolte = 16390;
constexpr int kRighePoche = 12;
// The work lines an earlier opening left: more than one block too.
constexpr int kRigheLasciate = 16500;

// What python3-dbfread reads of a folder's DATI: the tables it cannot read whole, a fingerprint
// of each table's rows, and the description and quantity of each row of ELEMENTI.
struct LetturaDati {
    QStringList rotte;
    std::map<QString, QString> impronte;
    QStringList elementi; // "DESCRIZION|QUANTITA", the quantity "-" when empty
};

std::vector<LetturaDati> leggiDati(const QStringList &cartelle)
{
    const auto r = peers::python(R"(
import sys, os, json, hashlib, dbfread
out = []
for d in sys.argv[1:]:
    rotte, impronte, elementi = [], {}, []
    for f in sorted(os.listdir(d)):
        if not f.upper().endswith('.DBF'):
            continue
        nome = f[:-4].upper()
        p = os.path.join(d, f)
        try:
            t = dbfread.DBF(p, encoding='cp1252', char_decode_errors='strict', load=True)
            size = os.path.getsize(p)
            if len(t.records) + len(t.deleted) != t.header.numrecords or \
               size < t.header.headerlen + t.header.numrecords * t.header.recordlen:
                rotte.append(nome)
            righe = json.dumps([list(r.items()) for r in t.records], default=str)
            impronte[nome] = hashlib.sha256(righe.encode()).hexdigest()
            if nome == 'ELEMENTI':
                for r in t.records:
                    q = r['QUANTITA']
                    elementi.append(r['DESCRIZION'] + '|' + ('-' if q is None else '%g' % q))
        except Exception as e:
            rotte.append(nome + ': ' + str(e))
    out.append({'rotte': rotte, 'impronte': impronte, 'elementi': elementi})
print(json.dumps(out))
)",
                                 cartelle);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<LetturaDati> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array()) {
        LetturaDati l;
        const QJsonObject o = v.toObject();
        for (const QJsonValue &n : o.value(QStringLiteral("rotte")).toArray())
            l.rotte << n.toString();
        const QJsonObject imp = o.value(QStringLiteral("impronte")).toObject();
        for (auto it = imp.begin(); it != imp.end(); ++it)
            l.impronte[it.key()] = it.value().toString();
        for (const QJsonValue &e : o.value(QStringLiteral("elementi")).toArray())
            l.elementi << e.toString();
        out.push_back(std::move(l));
    }
    EXPECT_EQ(out.size(), size_t(cartelle.size()));
    out.resize(size_t(cartelle.size()));
    return out;
}

// The work lines told short: how many, the first and the last.
std::string inBreve(const QStringList &righe)
{
    if (righe.isEmpty())
        return "no rows";
    return QStringLiteral("%1 rows, \"%2\" to \"%3\"")
        .arg(righe.size())
        .arg(righe.first(), righe.last())
        .toStdString();
}

class ModificaUccisa : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        documento(QStringLiteral("VENDITE"), {1, 1, {}, "F", 1, "ALFA SRL", "05/03/2026", 122, 22, 10});
        documento(QStringLiteral("VENDITE"), {2, 2, {}, "F", 2, "BETA SNC", "06/03/2026", 61, 11, 5});
        db::SaveScope salva(FDB->Database);
        righe(QStringLiteral("ARCART_V"), 2, kRighePoche);
        db::Table t(&FDB->Database, QStringLiteral("ELEMENTI"));
        t.open();
        for (int i = 0; i < kRigheLasciate; ++i) {
            t.append();
            t["NUMREG"].setInteger(9);
            t["CODICE"].setInteger(i + 1);
            t["DESCRIZION"].setString(QStringLiteral("LASCIATA %1").arg(i + 1));
            t["QUANTITA"].setFloat(2);
            t.post();
        }
        t.close();
        salva.commit();
    }

    // The lines of invoice 1, many.
    void righeMolte()
    {
        db::SaveScope salva(FDB->Database);
        righe(QStringLiteral("ARCART_V"), 1, kRigheMolte);
        salva.commit();
    }

    // Invoice `numReg` opened by "Modifica" in a child ended at each write step of the opening.
    void apertaAdOgniPasso(int numReg, const QString &figlio)
    {
        // The invoice's lines, as dbfread reads them, and the files of the invoice as they are.
        QStringList righeFattura;
        for (const QJsonValue &v : leggi(QStringLiteral("ARCART_V")))
            if (v.toObject().value(QStringLiteral("NUMREG")).toInt() == numReg)
                righeFattura << v.toObject().value(QStringLiteral("DESCRIZION")).toString() +
                                    QLatin1Char('|') +
                                    QString::number(
                                        v.toObject().value(QStringLiteral("QUANTITA")).toDouble());
        const QStringList fileFattura =
            QDir(dir.dati())
                .entryList({QStringLiteral("VENDITE.*"), QStringLiteral("ARCART_V.*")}, QDir::Files);
        ASSERT_GE(fileFattura.size(), 2);
        std::map<QString, QByteArray> fattura;
        for (const QString &f : fileFattura)
            fattura[f] = readAll(dir.dati() + QLatin1Char('/') + f);

        // The work lines before: the ones left; after: the invoice's, then blank rows (quantity
        // empty) up to 250 rows in all.
        QStringList lasciate;
        for (int i = 1; i <= kRigheLasciate; ++i)
            lasciate << QStringLiteral("LASCIATA %1|2").arg(i);
        QStringList attese = righeFattura;
        while (attese.size() < 250)
            attese << QStringLiteral("|-");

        const std::vector<FiglioFinito> figli = eseguiAdOgniPasso(dir.path(), figlio);
        ASSERT_GE(figli.size(), 3u);

        delete FConfig;
        FConfig = nullptr;
        delete FDB;
        FDB = nullptr;
        dialogs.setFailureHandler([](const QString &) {}); // the start's messages are read below
        int annullati = 0;
        std::map<long, QStringList> detti;
        ogniPassoPrimaODopo(
            figli, [&](const FiglioFinito &f) { detti[f.passo] = dettoAllAvvio(dialogs, f.path()); },
            [&](const FiglioFinito &f, bool salvato) {
                const QString tutto = detti[f.passo].join(QLatin1Char('\n'));
                EXPECT_FALSE(tutto.contains(QStringLiteral("danneggiate"))) << tutto.toStdString();
                if (tutto.contains(QStringLiteral("è stato annullato"))) {
                    EXPECT_FALSE(salvato) << "said undone, but the work lines stayed written";
                    EXPECT_TRUE(tutto.contains(QStringLiteral("(apertura del documento)")))
                        << tutto.toStdString();
                    ++annullati;
                } else {
                    EXPECT_TRUE(tutto.isEmpty()) << tutto.toStdString();
                }
                EXPECT_FALSE(QFile::exists(f.path() + QStringLiteral("DATI/") + db::Journal::fileName()));
                for (const auto &[nome, byte] : fattura)
                    EXPECT_TRUE(readAll(f.path() + QStringLiteral("DATI/") + nome) == byte)
                        << nome.toStdString();
            });
        EXPECT_GT(annullati, 0) << "no step left a save to undo";

        // Every table whole as dbfread reads it, ELEMENTI wholly the rows left or the invoice's.
        QStringList cartelle{figli[1].copiaPrima->path() + QStringLiteral("/DATI"),
                             figli[0].path() + QStringLiteral("DATI")};
        for (size_t i = 1; i < figli.size(); ++i)
            cartelle << figli[i].path() + QStringLiteral("DATI");
        const std::vector<LetturaDati> letture = leggiDati(cartelle);
        const LetturaDati &prima = letture[0], &dopo = letture[1];
        EXPECT_EQ(prima.rotte, QStringList());
        EXPECT_EQ(dopo.rotte, QStringList());
        EXPECT_TRUE(prima.elementi == lasciate) << inBreve(prima.elementi);
        EXPECT_TRUE(dopo.elementi == attese) << inBreve(dopo.elementi);
        bool giunto = false;
        for (size_t i = 2; i < letture.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << figli[i - 1].passo);
            const LetturaDati &l = letture[i];
            EXPECT_EQ(l.rotte, QStringList());
            if (l.elementi == attese) {
                giunto = true;
                EXPECT_TRUE(l.impronte == dopo.impronte);
            } else {
                EXPECT_FALSE(giunto) << "back to the lines left after a step found the invoice's";
                EXPECT_TRUE(l.elementi == lasciate) << inBreve(l.elementi);
                EXPECT_TRUE(l.impronte == prima.impronte);
            }
        }
        EXPECT_TRUE(giunto);

        PathProgramma = dir.path();
        FDB = new TFDB;
        FDB->FDBCreate();
        makeConfig();
    }
};

} // namespace

TEST_F(ModificaUccisa, EndedAtEachStepOfOpeningALargeInvoiceTheWorkLinesAreTheOldOnesOrItsOwn)
{
    righeMolte();
    apertaAdOgniPasso(1, QStringLiteral("ModificaUccisaChild.Molte"));
}

TEST_F(ModificaUccisa, EndedAtEachStepOfOpeningASmallInvoiceTheWorkLinesAreTheOldOnesOrItsOwnAndBlanks)
{
    apertaAdOgniPasso(2, QStringLiteral("ModificaUccisaChild.Poche"));
}

namespace {

// The child: the invoice opened by "Modifica" on the program folder it is given.
class ModificaUccisaChild : public FiglioModifica {};

} // namespace

TEST_F(ModificaUccisaChild, Molte)
{
    apriFattura(1);
}

TEST_F(ModificaUccisaChild, Poche)
{
    apriFattura(2);
}

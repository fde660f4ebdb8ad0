/*
 * Keeps one row on disk for each conversion still waiting, and undoes at start those a closed
 * program left behind. A row is known by its NUMREG together with its header table. prepara has to
 * run before registra, which opens the table without checking for it; the other calls take a
 * missing table as nothing waiting. recupera copies the rows to memory, then either hands each to
 * AnnullaConversione or, when its document is no longer there, just strikes it out, and last packs
 * the table.
 */
#include "salesarchives/conversioni/ConversioniSospese.h"

#include "db/FileIo.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

db::FieldDef colonna(const char *nome, db::FieldType tipo, int larghezza)
{
    return {QString::fromLatin1(nome), tipo, larghezza, 0, 0};
}

const std::vector<db::FieldDef> &colonne()
{
    using T = db::FieldType;
    // DESTINAZ holds the position of the value in Destinazione, so reordering that enum would
    // change the meaning of rows already on disk. Names stay within the ten characters a DBF field
    // name can have, hence NUMREGORIG and PAGATOPRIM.
    static const std::vector<db::FieldDef> c = {
        colonna("DESTINAZ", T::Numeric, 2),     colonna("TESTATA", T::Character, 10),
        colonna("RIGHE", T::Character, 10),     colonna("NUMREG", T::Numeric, 10),
        colonna("NUMERO", T::Numeric, 10),      colonna("ORIGINE", T::Character, 10),
        colonna("NUMREGORIG", T::Numeric, 10),  colonna("MARCATA", T::Logical, 1),
        colonna("PAGATOPRIM", T::Logical, 1),   colonna("CONTATORE", T::Character, 10),
        colonna("DOCUMENTO", T::Character, 120)};
    return c;
}

QString nomeDocumento(Destinazione d)
{
    switch (d) {
    case Destinazione::Fattura:
        return QStringLiteral("Fattura");
    case Destinazione::Ddt:
        return QStringLiteral("Documento di trasporto");
    case Destinazione::Banco:
        return QStringLiteral("Vendita al banco");
    case Destinazione::Ricevuta:
        return QStringLiteral("Ricevuta fiscale");
    case Destinazione::ConfermaOrdine:
        return QStringLiteral("Conferma d'ordine");
    case Destinazione::CopiaPreventivo:
        return QStringLiteral("Preventivo");
    case Destinazione::OrdineFornitore:
        return QStringLiteral("Ordine a fornitore");
    }
    return {};
}

// "Fattura n. 42/A dalla conferma d'ordine n. 15/A", as the start-up tells it.
QString documento(const Conversione &c)
{
    // Counter sales, receipts and supplier orders are told without a suffix of their own, while
    // the source always shows its own: number 7 from order 15 with suffix "/A" gives "Vendita al
    // banco n. 7 dalla conferma d'ordine n. 15/A".
    const bool suffisso = c.destinazione != Destinazione::Banco && c.destinazione != Destinazione::Ricevuta &&
                          c.destinazione != Destinazione::OrdineFornitore;
    const QString origine = c.origine == QLatin1String("PREVENTI")
                                ? QStringLiteral("dal preventivo")
                                : QStringLiteral("dalla conferma d'ordine");
    // One arg call with all the texts replaces the markers in a single pass, so a "%" and digit
    // inside a suffix is not taken for another marker.
    return QStringLiteral("%1 n. %2%3 %4 n. %5%6")
        .arg(nomeDocumento(c.destinazione), TestoNumero(c.numero), suffisso ? c.suffissoOrigine : QString(),
             origine, TestoNumero(c.numeroOrigine), c.suffissoOrigine);
}

QString percorso(db::Database &db)
{
    return QDir(db.folder()).filePath(ConversioniSospese::nomeTabella() + QStringLiteral(".DBF"));
}

bool esiste(db::Database &db)
{
    return db.tableExists(ConversioniSospese::nomeTabella());
}

// The source's number and suffix are not columns and stay at their defaults, and salvataggio stays
// null, so a conversion read back carries no save from which to restore the files byte for byte.
Conversione leggi(db::Table &t)
{
    Conversione c;
    c.destinazione = Destinazione(t["DESTINAZ"].asInteger());
    c.testata = t["TESTATA"].asString();
    c.righe = t["RIGHE"].asString();
    c.numReg = t["NUMREG"].asInteger();
    c.numero = t["NUMERO"].asInteger();
    c.origine = t["ORIGINE"].asString();
    c.numRegOrigine = t["NUMREGORIG"].asInteger();
    c.marcata = t["MARCATA"].asBoolean();
    c.pagatoPrima = t["PAGATOPRIM"].asBoolean();
    c.contatore = t["CONTATORE"].asString();
    return c;
}

// The new document is still the one the conversion wrote: its header is there under its key with
// the number the conversion gave it.
bool documentoPresente(db::Database &db, const Conversione &c)
{
    if (!db.tableExists(c.testata))
        return false;
    db::Table t(&db, c.testata, QStringLiteral("NUMREG"));
    t.setReadOnly(true);
    t.open();
    if (!t.findKey(c.numReg))
        return false;
    // The number is compared as well as the key, because a NUMREG may have been given again. With
    // 120 and 42 recorded, a header 120 numbered 43 is another document and must not be removed.
    const bool banco = c.destinazione == Destinazione::Banco || c.destinazione == Destinazione::Ricevuta;
    return t[banco ? "NUMERO" : "NUMFAT"].asInteger() == c.numero;
}

} // namespace

namespace ConversioniSospese {

QString nomeTabella()
{
    return QStringLiteral("ZESTCONV");
}

void prepara(db::Database &db)
{
    // An existing table is left alone whatever it holds: the rename below would replace it and
    // lose the conversions waiting in it.
    if (esiste(db))
        return;
    // Made under another name, flushed, then renamed: a process ended on the way leaves no table
    // or an empty one, never a cut one.
    const QString finale = percorso(db);
    const QString nuovo = QDir(db.folder()).filePath(nomeTabella() + QStringLiteral(".NEW"));
    // A run that ended half way may have left this file behind.
    QFile::remove(nuovo);
    db::DbfFile::create(nuovo, colonne());
    const QByteArray n = QFile::encodeName(nuovo);
    const int fd = ::open(n.constData(), O_RDONLY | O_CLOEXEC);
    // The contents must reach the disk before the rename; otherwise a power cut could leave the
    // final name on a file whose data was never written.
    const bool scritto = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    // Tried in this order, stopping at the first failure. The folder is flushed last, since the
    // new name is an entry of the folder and not of the file.
    if (!scritto || std::rename(n.constData(), QFile::encodeName(finale).constData()) != 0 ||
        !db::syncFolder(db.folder())) {
        // Taken before the remove, which can change errno.
        const QString errore = db::errnoText();
        QFile::remove(nuovo);
        throw db::DbError(QStringLiteral("Impossibile creare la tabella %1 (%2).")
                              .arg(QDir::toNativeSeparators(finale), errore));
    }
}

void registra(db::Database &db, const Conversione &c)
{
    db::SaveScope salva(db, QStringLiteral("conversione in sospeso"));
    db::Table t(&db, nomeTabella());
    t.open();
    t.append();
    t["DESTINAZ"].setInteger(int(c.destinazione));
    t["TESTATA"].setString(c.testata);
    t["RIGHE"].setString(c.righe);
    t["NUMREG"].setInteger(c.numReg);
    t["NUMERO"].setInteger(c.numero);
    t["ORIGINE"].setString(c.origine);
    t["NUMREGORIG"].setInteger(c.numRegOrigine);
    t["MARCATA"].setBoolean(c.marcata);
    t["PAGATOPRIM"].setBoolean(c.pagatoPrima);
    t["CONTATORE"].setString(c.contatore);
    // The sentence is composed now, while the source's number and suffix are at hand; recupera
    // shows it as stored.
    t["DOCUMENTO"].setString(documento(c));
    t.post();
    salva.commit();
}

// Goes through the whole table without stopping at the first match, so a conversion recorded twice
// is struck out completely.
void togli(db::Database &db, const QString &testata, int numReg)
{
    if (!esiste(db))
        return;
    db::SaveScope salva(db, QStringLiteral("conversione in sospeso"));
    db::Table t(&db, nomeTabella());
    t.open();
    t.first();
    while (!t.eof()) {
        // NUMREG alone is not enough, as documents may take it from different counters: 120 in one
        // header table and 120 in another are two conversions.
        if (t["NUMREG"].asInteger() == numReg &&
            t["TESTATA"].asString().compare(testata, Qt::CaseInsensitive) == 0)
            t.deleteRecord(); // the next row is current
        else
            t.next();
    }
    salva.commit();
}

bool sospesa(db::Database &db, const Conversione &c)
{
    if (!esiste(db))
        return false;
    db::Table t(&db, nomeTabella());
    t.setReadOnly(true);
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        if (t["NUMREG"].asInteger() == c.numReg &&
            t["TESTATA"].asString().compare(c.testata, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString recupera(db::Database &db)
{
    // No table, nothing waiting: made by the first conversion, so an archive that cannot be
    // written still opens.
    if (!esiste(db))
        return {};
    struct Sospesa {
        Conversione conversione;
        QString documento;
    };
    // Copied out first, and the cursor closed at the end of the block, because undoing a
    // conversion writes this same table.
    std::vector<Sospesa> sospese;
    bool righeTolte = false;
    {
        db::Table t(&db, nomeTabella());
        t.setReadOnly(true);
        t.open();
        for (t.first(); !t.eof(); t.next())
            sospese.push_back({leggi(t), t["DOCUMENTO"].asString()});
        // The loop meets only the live rows, while the file's count includes those struck out: 3
        // records with none read still ask for a pack.
        righeTolte = t.file().recordCount() > uint32_t(sospese.size());
    }
    QStringList annullate;
    // Each conversion is undone in a save of its own. A DbError leaves the loop, with the earlier
    // ones already taken back and this one and the following still recorded.
    for (const Sospesa &s : sospese) {
        if (documentoPresente(db, s.conversione)) {
            AnnullaConversione(db, s.conversione); // strikes the row out in the same save
            annullate << s.documento;
        } else {
            // Not the document that conversion wrote (an archive restored since): nothing to undo.
            db::Transaction tx(db, QStringLiteral("conversioni in sospeso"));
            togli(db, s.conversione.testata, s.conversione.numReg);
            tx.commit();
        }
    }
    if (righeTolte || !sospese.empty()) {
        // The rows struck out over time go, so the table stays small; kept when it cannot be
        // rewritten (struck out, they count for nothing).
        try {
            db.packTable(nomeTabella());
        } catch (const db::DbError &) {
        }
    }
    // Rows struck out because their document was gone are not reported.
    if (annullate.isEmpty())
        return {};
    const QString testa =
        annullate.size() == 1
            ? QStringLiteral("Il programma si era chiuso con un documento convertito non ancora salvato: "
                             "la conversione è stata annullata e il documento di origine è com'era prima.")
            : QStringLiteral("Il programma si era chiuso con %1 documenti convertiti non ancora salvati: "
                             "le conversioni sono state annullate e i documenti di origine sono com'erano "
                             "prima.")
                  .arg(annullate.size());
    // One line for the message, then one for each document, parted by carriage returns.
    return testa + QLatin1Char('\r') + annullate.join(QLatin1Char('\r'));
}

} // namespace ConversioniSospese

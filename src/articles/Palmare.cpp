/*
 * Exchanges data with a handheld terminal through a folder, in both directions. Outward, the
 * folder and price list are picked from the settings and four tables are written into one text
 * file. Inward, orders and loads share one import path that parses the whole content first, then
 * takes the file, then stores its documents, so a bad line is found while the tables are still
 * untouched. A bad line ends in a message and a false result, a failure while storing in an
 * exception.
 */
#include "Palmare.h"

#include "ImportPalmare.h"
#include "PresaInCarico.h"
#include "db/Table.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Services.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>

#include <algorithm>

namespace {

QString s(const char *text)
{
    return QString::fromLatin1(text);
}

// An empty folder would become "/", the root, which is why ScriviAnags turns an empty one away
// before calling this.
QString cartella(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The two decimals of "%10.2f" with the Italian decimal comma, leading blanks removed.
QString prezzoTesto(double prezzo)
{
    // 1234.5 is first "   1234.50" and then "1234,50". QString::asprintf does not follow the
    // user's locale, so there is a point to replace.
    return LTrim(QString::asprintf("%10.2f", prezzo)).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A name beside the file with the extension ".err" that no earlier failed file holds.
QString nomeErrore(const QString &fileName)
{
    const QFileInfo fi(fileName);
    // "OR001.txt" gives "OR001.err"; if that exists, "OR001-1.err", then "OR001-2.err". A free
    // name is needed because QFile::rename does not overwrite an existing file.
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    QString nome = base + s(".err");
    for (int n = 1; QFile::exists(nome); ++n)
        nome = base + QStringLiteral("-%1.err").arg(n);
    return nome;
}

// The order matters: parse, take the file, store, conclude, and only then count and report. Up to
// the taking, nothing but the file's name can have changed.
bool importa(db::Database &db, const QString &fileName, TImportPalmare::Tipo tipo)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The content is held in memory and the file closed, so it can be renamed below while the
    // import goes on.
    const QByteArray contenuto = file.readAll();
    file.close();

    const QString nome = QFileInfo(fileName).fileName();
    TImportPalmare import(db, tipo);
    try {
        import.Leggi(contenuto);
    } catch (const RigaNonValida &e) {
        // With the new extension the file no longer looks like an order or load file, so the same
        // bad line is not reported at each poll. If even the renaming fails, the error is thrown
        // instead of shown here.
        const QString errore = nomeErrore(fileName);
        if (!QFile::rename(fileName, errore))
            throw std::runtime_error(QStringLiteral("Il file %1 non è stato importato: riga %2, %3.\r"
                                                    "Impossibile rinominarlo in %4")
                                         .arg(nome)
                                         .arg(e.Riga)
                                         .arg(e.Motivo, QFileInfo(errore).fileName())
                                         .toStdString());
        plat::dialogs().error(QStringLiteral("Il file %1 non è stato importato: riga %2, %3.\r"
                                             "Il file è stato rinominato %4.")
                                  .arg(nome)
                                  .arg(e.Riga)
                                  .arg(e.Motivo, QFileInfo(errore).fileName()));
        return false;
    }
    try {
        // Taken before anything is stored: a file that cannot be taken is never imported twice.
        TPresaInCarico presa(db, fileName,
                             tipo == TImportPalmare::Tipo::Ordini ? s("VENDITE") : s("ACQUISTI"));
        import.Scrivi();
        presa.concludi();
    } catch (const ArticoliEsauriti &e) {
        // Thrown again with the file's name added to the message.
        throw std::runtime_error(
            (QString::fromUtf8(e.what()) + QStringLiteral("\rIl file %1 non è stato importato.").arg(nome))
                .toStdString());
    } catch (const DocumentoRifiutato &e) {
        // Nothing of it stored and the file kept: the owner mends what the editor names.
        throw Services::FileRifiutato(
            QStringLiteral("Il file %1 non è stato importato (%2 %3).\r%4\rIl file resta nella cartella del "
                           "palmare e sarà letto di nuovo quando cambia o al prossimo avvio del programma.")
                .arg(nome, tipo == TImportPalmare::Tipo::Ordini ? s("ordine") : s("carico"),
                     QString::number(e.Documento), e.Motivo));
    }
    // Reached only after the import is concluded, so a failed file adds nothing to the counts.
    NumArrivati += import.Documenti;
    if (tipo == TImportPalmare::Tipo::Carichi)
        NumAggiunti += import.ArticoliCreati;
    // Lines without a barcode are no failure: their articles have been created, the user is just
    // told which lines they were, and the result is still true.
    if (!import.SenzaBarcode.isEmpty()) {
        QStringList righe;
        for (int r : import.SenzaBarcode)
            righe << QString::number(r);
        plat::dialogs().information(
            righe.size() == 1
                ? QStringLiteral(
                      "File %1: la riga %2 non ha il codice a barre.\rE' stato creato un nuovo articolo.")
                      .arg(nome, righe.first())
                : QStringLiteral(
                      "File %1: le righe %2 non hanno il codice a barre.\rPer ognuna è stato creato un "
                      "nuovo articolo.")
                      .arg(nome, righe.join(s(", "))));
    }
    return true;
}

} // namespace

QString FilterAnagsText(const QString &text)
{
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // 0x3B is ";", which ends each field in ANAGS.TXT and would shift the ones after it.
        // Accented letters, commas, points and hyphens fall outside the range too: "Caffè 1,5 kg"
        // becomes "Caff 15 kg".
        if (u == 0x20 || (u >= 0x30 && u <= 0x7B && u != 0x3B))
            out += c;
    }
    return out;
}

// QSaveFile writes under a temporary name until commit. An exception from a table destroys it
// uncommitted, which discards the new text and leaves the previous ANAGS.TXT in place.
bool ScriviAnags(db::Database &db, const QString &folder, int listino)
{
    if (folder.isEmpty())
        return false;
    QSaveFile out(cartella(folder) + s("ANAGS.TXT"));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Each field is followed by ";", the last one included, so two fields give "12;Bibite;".
    auto riga = [&](const QStringList &campi) {
        QString linea;
        for (const QString &c : campi)
            linea += c + QLatin1Char(';');
        out.write(db::toCodepage(linea));
        out.write("\r\n");
    };
    // The title is written only when the table has rows. A row for which campi returns an empty
    // list is skipped.
    auto sezione = [&](const char *tabella, const char *titolo, const auto &campi) {
        db::Table t(&db, s(tabella));
        t.open();
        t.first();
        if (!t.eof())
            out.write(QByteArray(titolo) + "\r\n");
        for (; !t.eof(); t.next()) {
            const QStringList c = campi(t);
            if (!c.isEmpty())
                riga(c);
        }
    };
    // The list number completes the field names: list 2 reads CHECKIVA2, PRZBASE2 and PREZZO2.
    const QString l = QString::number(listino);
    sezione("ARTICOLI", "[ARTICOLI]", [&](db::Table &t) {
        // With CHECKIVA set the base price is used as it stands; otherwise VAT is added: 10.00
        // with IVA 22 gives 10 * 1.22, written "12,20".
        const double prezzo = t[s("CHECKIVA") + l].asBoolean()
                                  ? t[s("PRZBASE") + l].asFloat()
                                  : t[s("PREZZO") + l].asFloat() * (1 + t[s("IVA")].asFloat() / 100);
        return QStringList{t[s("CODICE")].asString(),
                           FilterAnagsText(t[s("DESCRIZION")].asString().toLower()),
                           FilterAnagsText(t[s("BARCODE")].asString()),
                           FilterAnagsText(t[s("CODEDUE")].asString()),
                           prezzoTesto(prezzo),
                           t[s("NUMCAT")].asString()};
    });
    sezione("CATEGOR", "[CATEGORIE]", [&](db::Table &t) {
        // A category whose name has no character left after filtering is left out; customers and
        // suppliers are written even then.
        const QString nome = FilterAnagsText(t[s("NOME")].asString());
        return nome.isEmpty() ? QStringList() : QStringList{t[s("NUMREG")].asString(), nome};
    });
    sezione("CLIENTI", "[CLIENTI]", [&](db::Table &t) {
        return QStringList{t[s("CODICE")].asString(), FilterAnagsText(t[s("NOME")].asString())};
    });
    sezione("FORNITOR", "[FORNITORI]", [&](db::Table &t) {
        return QStringList{t[s("CODICE")].asString(), FilterAnagsText(t[s("NOME")].asString())};
    });
    // Commit also returns false when an earlier write failed, so the single writes need no check
    // of their own.
    return out.commit();
}

void TrasferisciPalmare()
{
    QString folder;
    int listino = 0;
    // While the settings form exists its controls are read, so what they show counts and not what
    // the file holds.
    if (FConfig) {
        folder = FConfig->dirpalm->text();
        listino = FConfig->plistino->currentIndex();
    } else {
        const plat::IniFile ini(PathProgramma + s("Dati.ini"));
        folder = ini.readString(s("PALMARE"), s("PATH"), QString());
        listino = ini.readInteger(s("PALMARE"), s("LISTINO"), 0);
    }
    // A combo without a choice gives -1 and the file may hold any number. Clamped to 0..2 and
    // raised by 1 below, the value is a list from 1 to 3; an unclamped -1 would ask for fields
    // such as PREZZO0.
    listino = std::clamp(listino, 0, 2);
    bool fatto = false;
    try {
        // Ends with the try block, so the messages below appear after the hourglass has gone.
        plat::BusyCursor attesa;
        fatto = ScriviAnags(FDB->Database, folder, listino + 1);
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromStdString(e.what()));
        return;
    }
    if (!fatto) {
        plat::dialogs().message(s("ERRORE creazione file\r") + cartella(folder) + s("ANAGS.TXT"));
        return;
    }
    plat::dialogs().information(s("Esportazione dati eseguita con successo."));
}

bool ImportOrdini(db::Database &db, const QString &fileName)
{
    return importa(db, fileName, TImportPalmare::Tipo::Ordini);
}

bool ImportCarichi(db::Database &db, const QString &fileName)
{
    return importa(db, fileName, TImportPalmare::Tipo::Carichi);
}

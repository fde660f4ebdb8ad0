#pragma once

// One file the handheld terminal left: an order file becomes order confirmations (ORDINICL and
// ARCART_L), a load file supplier orders (ORDINI and ARCART_O); customers and articles they do
// not find are created.
//
// The whole file is read and checked before anything is written, and its documents are saved in
// one transaction, so a file is imported whole or not at all and a later poll never brings the
// same documents in twice.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace db {
class Database;
class Table;
} // namespace db
class ControlloDocumento;

// A line of the file that cannot be imported: its number (the header is line 1) and why.
class RigaNonValida : public std::runtime_error {
  public:
    RigaNonValida(int riga, const QString &motivo)
        : std::runtime_error(motivo.toStdString()), Riga(riga), Motivo(motivo)
    {
    }
    int Riga;
    QString Motivo;
};

// A document of the file that its editor would not store (a discount out of 0-100, a total its
// column cannot hold): the file is refused whole. Its number in the file, and the editor's words.
class DocumentoRifiutato : public std::runtime_error {
  public:
    DocumentoRifiutato(int documento, const QString &motivo)
        : std::runtime_error(motivo.toStdString()), Documento(documento), Motivo(motivo)
    {
    }
    int Documento;
    QString Motivo;
};

// The new articles of a file would take the article counter past the last article code.
class ArticoliEsauriti : public std::runtime_error {
  public:
    ArticoliEsauriti()
        : std::runtime_error("Raggiunto il massimo numero di articoli!\rContattare il fornitore")
    {
    }
};

class TImportPalmare {
  public:
    enum class Tipo { Ordini, Carichi };

    TImportPalmare(db::Database &db, Tipo tipo);
    ~TImportPalmare();

    // Reads and checks the file's bytes (Windows code page, lines ended by CR LF, LF or CR);
    // RigaNonValida for a bad line.
    void Leggi(const QByteArray &contenuto);
    // Writes the documents in one transaction. ArticoliEsauriti, before anything is written,
    // when the new articles would find no article number left (kFineNumeriArticolo);
    // DocumentoRifiutato, with nothing written, for a document its editor would not store.
    void Scrivi();

    int Documenti = 0;       // completed by Scrivi
    int ArticoliCreati = 0;  // new articles (all of them, orders included)
    QList<int> SenzaBarcode; // lines with an empty barcode, imported as new articles

  private:
    struct Riga {
        int numero = 0; // line number in the file
        int documento = 0;
        QStringList campi;
    };

    // Order steps.
    int ApriOrdine(const QString &codice, const QString &nome);
    void RigaOrdine(const Riga &riga, int codiceCliente);
    void ChiudiOrdine();
    // Load steps.
    void ApriCarico(const QString &numero, const QString &fornitore);
    void RigaCarico(const Riga &riga);
    void ChiudiCarico();

    void chiudiTestata(const QString &tabella);
    // The line just written, checked as the document's editor checks it.
    void controllaRiga(db::Table &riga);
    // A cursor on the line's article, created when absent.
    db::Table &articolo(const QString &barcode, int codice, bool perCodice, const QString &descrizione,
                        int riga);
    int nuovoArticolo(const QString &descrizione, const QString &barcode);
    bool numeriBastano() const; // every article Scrivi creates finds a number

    db::Database &m_db;
    Tipo m_tipo;
    std::vector<Riga> m_righe;

    struct Tabelle;
    std::unique_ptr<Tabelle> t;
    int m_documento = 0; // the open document's number in the file
    std::unique_ptr<ControlloDocumento> m_controllo;
    int m_numReg = 0;
    QString m_data;
    double m_netto = 0;
    double m_iva = 0;
    QString m_numCli;
};

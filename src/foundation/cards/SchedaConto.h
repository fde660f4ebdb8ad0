#pragma once

// The card of an account, customer or supplier: one row edited through `TTable`, opened on a new
// account or a stored one by one call. What a customer and a supplier share is said here: the
// name that enables Salva and must be there to save, the town chosen from the list, Enter to the
// next field, the title, the missing account and the closing; each card adds its own fields, how
// it reads its row and how it saves it.

#include "db/Table.h"

#include <QDialog>
#include <QString>

#include <initializer_list>

class QFormLayout;
class QToolButton;

namespace plat {
class DBEdit;
class DBLookupCombo;
class DBMemo;
} // namespace plat

// What an account card opens on: a new account, or a stored one (`codice`).
struct ContoDaAprire {
    bool nuovo = true;
    int codice = 0;

    static ContoDaAprire Nuovo() { return {}; }
    static ContoDaAprire Esistente(int codice) { return {false, codice}; }
};

class TSchedaConto : public QDialog {
    Q_OBJECT
  public:
    // Opens the card on `conto` and waits for it to close: QDialog::Accepted once saved.
    int Apri(const ContoDaAprire &conto);
    // The card ready on `conto` without waiting (the caller shows it): false, after the error box,
    // when there is nothing to edit.
    bool Prepara(const ContoDaAprire &conto);
    // Shows the card again on what it was last opened on.
    int exec() override;

    void BSalvaClick();
    void SpeedButton4Click(); // Annulla
    void DbNomeChange();

    bool nuovo() const { return m_conto.nuovo; }
    // The account's code: the next free one for a new account until it is saved, then its own.
    int codice() const { return m_codice; }
    // The saved account's name; empty after Annulla.
    QString nome() const { return m_nome; }

    db::Table TTable;
    db::Table TLocalita; // LOCALITA

    QToolButton *BSalva = nullptr, *RxSpeedButton3 = nullptr;
    plat::DBEdit *DbNome = nullptr, *DBCodice = nullptr, *DBIndirizzo = nullptr, *dbprov = nullptr,
                 *DBCap = nullptr, *dbtelefono = nullptr, *dbcell = nullptr, *dbfax = nullptr, *dbemail = nullptr,
                 *dbpiva = nullptr, *dbcodfisc = nullptr, *dbbanca = nullptr, *dbabi = nullptr, *dbcab = nullptr;
    plat::DBLookupCombo *DBPagamento = nullptr;
    plat::DBMemo *DBNote = nullptr;

  protected:
    // `chi`: "Cliente" or "Fornitore", as the titles and messages name the account.
    TSchedaConto(const QString &chi, const QString &tabella, const QString &tag, QWidget *parent);

    // An entry of the card's row, named `name`, on `parent`.
    plat::DBEdit *campo(QWidget *parent, const char *name, const char *column);
    // The town list (`name`) over LOCALITA, writing CITTA.
    plat::DBLookupCombo *elencoComuni(QWidget *parent, const char *name);
    // The address and contact entries both cards show, made on `parent` in the order Enter walks
    // them and put on `form`: the street (captioned `via`), the town from the list (`nomeElenco`)
    // or typed (`nomeCitta`), province, postcode, telephone, mobile, fax and e-mail.
    void indirizzo(QWidget *parent, QFormLayout *form, const QString &via, const char *nomeElenco,
                   plat::DBLookupCombo *&elenco, const char *nomeCitta, plat::DBEdit *&citta);
    // The payment chosen from `pagamenti` (PAGAMENT by description).
    plat::DBLookupCombo *pagamento(QWidget *parent, db::Table &pagamenti);
    plat::DBMemo *note(QWidget *parent);
    // At the end of the construction: the highlight of the focus, Enter on `campi`, the buttons
    // and keys, the name and the town list (`comuni`, beside the free entry `citta`).
    void collega(std::initializer_list<QWidget *> campi, plat::DBLookupCombo *comuni, QWidget *citta);

    // Reads the account's row into the card or appends a new one: false when the account to modify
    // is not there. A read error throws.
    virtual bool leggiConto() = 0;
    // After the card was read, before it is shown.
    virtual void mostrato() {}
    // The checks of the card's own fields before a save (the message given): false stops it.
    virtual bool verifica() = 0;
    // Saves the row, all or nothing: false (the message given) when it is not saved.
    virtual bool salvaConto() = 0;
    // The field Enter leads to after `campo` (the town's entry is seen to here).
    virtual QWidget *nextField(QObject *campo) = 0;
    // Closes the card's tables, dropping an edit not saved.
    virtual void FormClose();

    bool FormActivate();
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool m_setup = true;
    int m_codice = 0;

  private:
    void comuneScelto(int index);

    const QString m_chi;
    ContoDaAprire m_conto;
    QString m_nome;
    plat::DBLookupCombo *m_comuni = nullptr;
    QWidget *m_citta = nullptr;
};

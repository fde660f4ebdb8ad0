#pragma once

// The records of the bank-receipt file (CBI "Ri.Ba." collection flow): fixed records of 120
// single-byte characters, built from plain values. A flow is the header " IB", for every receipt
// the group " 14" " 20" " 30" " 40" " 50" " 51" " 70" under one disposition number, and the
// trailer " EF" with the counts and the total. Each line ends with CR LF.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <initializer_list>
#include <utility>

namespace riba {

constexpr int LunghezzaRecord = 120;

// A text field: accented letters become their plain letters, characters outside the bank's set
// become blanks, then cut to `larghezza` and filled with blanks on the right.
QByteArray Testo(const QString &testo, int larghezza);
// A number right-aligned and filled with "0" on the left (`valore` >= 0).
QByteArray Numero(qint64 valore, int larghezza);
// A code of digits left-filled with "0" (ABI, CAB, debtor code).
QByteArray Cifre(const QString &cifre, int larghezza);

// The firm that collects.
struct Creditore {
    QString sia, abi, cab; // five characters each, checked before a flow is built
    QString ragione, ragion2, address, citta;
    QString codiceFiscale; // the firm's VAT number
};

// One receipt: one instalment of one invoice.
struct Disposizione {
    QDate scadenza;
    qint64 centesimi = 0;
    QString abi, cab;       // the debtor's bank
    QString codiceDebitore; // the customer's code
    QString cliente, pivacf, indirizzo, cap, citta, prov;
    QString riferimento; // "Fattura num. 15/A del 14/12/2026"
    quint16 numeroRicevuta = 0;
};

// The state of one flow and its record builders. Each builder returns one record of 120
// characters (without the line end) and advances the counts.
class RibaFlusso {
  public:
    RibaFlusso(Creditore creditore, QDate creazione);

    QByteArray RibaTesta();
    QByteArray RibaDisposizione(const Disposizione &d); // adds 1 to the disposition number
    QByteArray RibaCreditore();
    QByteArray RibaDebitore(const Disposizione &d);
    QByteArray RibaIndirizzo(const Disposizione &d);
    QByteArray RibaRiferimento(const Disposizione &d);
    QByteArray RibaNumero(const Disposizione &d);
    QByteArray RibaChiusura();
    QByteArray RibaCoda();

    // The whole group of one receipt, " 14" to " 70", each line ended by CR LF.
    QByteArray Gruppo(const Disposizione &d);
    // A record with its line end.
    static QByteArray Riga(const QByteArray &record);

    int record() const { return m_record; }
    int disposizioni() const { return m_disposizioni; }
    qint64 totaleCentesimi() const { return m_totale; }

  private:
    // A record of `tipo` with each field put at its position (counted from 1).
    QByteArray nuovo(const char *tipo, bool conNumero,
                     std::initializer_list<std::pair<int, QByteArray>> campi = {});
    Creditore m_creditore;
    QByteArray m_data; // ddmmyy
    int m_record = 0;
    int m_disposizioni = 0;
    qint64 m_totale = 0;
};

} // namespace riba

#pragma once

// Shared formatting and date routines of the unit Config: the texts of amounts, quantities,
// postal codes and dates every screen and print shows, the "yyyymmdd" key MYDATA and the two
// halves of the year-and-number key NUMANNO.
//
// Number texts use the separators of QLocale(), which the program sets to Italian whatever the
// machine's regional settings ("1.234,56"). Keys and codes never go through the locale: see TestoNumero.

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <string>

// The one rounding of the program: the value written with `decimali` decimals in fixed notation
// and read back. Line amounts use DecDet, totals DecTot.
double Arrotonda(double valore, int decimali);

// The value with `decimali` decimals (rounded as Arrotonda), the locale's decimal separator and,
// when `migliaia`, its thousands separator. No padding. A value that rounds to zero never shows
// a minus sign.
QString FormatNumero(double valore, int decimali, bool migliaia = true);

// Decimal text of a number for keys and codes: digits only for a whole number, '.' before the
// decimals otherwise; never an exponent, never trailing zeros ("15", "2024100015", "12.5").
QString TestoNumero(double valore);

// A whole number read from text (blanks around it allowed, an optional sign); false when the
// text is anything else.
bool LeggiIntero(const QString &testo, qint64 &valore);

// Amount text: DecDet decimals when Dettaglio, else DecTot; thousands separators; no padding.
QString FormatImporto(bool Dettaglio, double Valore);
// FormatImporto's texts as bytes of the tables' code page, for a pass over many amounts: the
// locale's marks are read once and no text is allocated. Each text is valid until the next.
class ImportiInByte {
  public:
    ImportiInByte();
    QByteArrayView operator()(bool dettaglio, double valore);

  private:
    char m_meno = 0, m_gruppo = 0, m_virgola = 0;
    bool m_valido = false;
    std::string m_testo;
};
// Display format of money fields: ",0." followed by DecTot zeros when Totali != 0, by DecDet
// zeros when it is 0 (the flag runs the other way from FormatImporto's).
QString DecFormat(int Totali);
// Quantity text: DecQta decimals unless whole, thousands separators, right-aligned in 8.
QString FormatQuantita(double quantita);
// Without leading blanks (code 32 only).
QString LTrim(const QString &testo);
// 1 to 4 characters: left-padded with "0" to 5, then one blank; 5 characters: one blank
// appended; anything else: empty.
QString FormatCap(const QString &cap);
// Every single quote doubled.
QString EscapeApici(const QString &testo);

// Day before the first "/", month up to the second, year the first four characters after it.
// True with the date in DataDoc; false with the information box "Data documento non valida!"
// otherwise (DataDoc untouched). The configuration form wraps this with its own DataDoc.
bool ParseDataDoc(QDate &DataDoc, const QString &testo);
// "yyyymmdd" of the typed date (today's from plat::Clock, after the message, when it is invalid); a key
// beginning with "19" or "00" begins with "20" instead (1/2/04 keys as 20040201).
QString MakeMyData(const QString &testo);
// As MakeMyData without message and without the century change; "10000000" when invalid.
QString DataToMyData(const QString &testo);
// True when the text is a date "dd/mm/yyyy" (day and month of one or two digits, a year of
// two or four; two digits mean 20yy); otherwise the information box and false.
bool CheckData(const QString &testo);
// The same reading as CheckData, silent: the date or a null QDate.
QDate LeggiData(const QString &testo);
// "dd/mm/yyyy" of a date (year always four digits).
QString TestoData(const QDate &data);

// The number in the text + 100000 as decimal text ("15" gives "100015"); "1" when the text is
// not a whole number.
QString FormatNumAnno(const QString &numero);
// The sequence part of a NUMANNO: characters 6 to 10 of its decimal text for a value of
// 100000 or more (2024100015 gives 15), the integer part of a smaller value; 1 on failure.
int SeqNumAnno(double valore);

// The information box of the date routines (shown through plat::dialogs()).
extern const QString MsgDataNonValida;

#pragma once

// The date edits of the cash journal and its manual journals: "dd/mm/yyyy" with a four-digit year,
// typed into a mask. A typed date acts once it is complete and the owner leaves the field or
// presses Enter: typing over a date key by key passes through other valid dates ("01/12" becomes
// "11/12" at the first digit), which must neither rebuild the journal nor take the focus away.

#include <QDate>
#include <QLineEdit>

class CampoData : public QLineEdit {
    Q_OBJECT
  public:
    explicit CampoData(const char *name, QWidget *parent = nullptr);
    QDate data() const; // null while the text is not a complete valid date
    // The program puts a date in: it is the date in force, no change to act on.
    void setData(const QString &testo);

  signals:
    void dataCambiata(); // the owner confirmed another complete valid date

  private:
    void conferma();
    QString m_data;          // the date in force: last confirmed or put in by the program
    bool m_digitata = false; // typed since
};

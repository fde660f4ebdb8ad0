#pragma once

// The one date box of every screen: "dd/mm/yyyy" typed over a mask. A digit typed takes the place
// of the digit under the cursor and the separators are stepped over, so "15122026" typed over a
// date (or into an empty box) makes "15/12/2026"; a date typed with its separators ("1/3/2026")
// reads as well. A place not typed yet shows "_" (the text is then no date: a half-typed date is
// never read as another one), an empty box is empty. A date pasted without separators is laid out
// the same way.

#include <QDate>
#include <QLineEdit>

#include <functional>

namespace plat {

// Makes `casella` (a plain entry or one bound to a column) a date box.
void FormaData(QLineEdit *casella);

// The date in a date box: null while it is not a whole valid "dd/mm/yyyy".
QDate DataDi(const QLineEdit *casella);

// A date box that acts once a date is complete and confirmed: typing over a date key by key
// passes through other valid dates ("01/12" becomes "11/12" at the first digit), which must
// neither act nor take the focus away.
class CampoData : public QLineEdit {
    Q_OBJECT
  public:
    explicit CampoData(const char *name, QWidget *parent = nullptr);
    QDate data() const { return DataDi(this); }
    // The program puts a date in: it is the date in force, no change to act on.
    void setData(const QString &testo);

  signals:
    // The owner confirmed (Enter, or leaving the box) a whole valid date other than the one in force.
    void dataCambiata();

  private:
    void conferma();
    QString m_data;          // the date in force: last confirmed or put in by the program
    bool m_digitata = false; // typed since
};

// The two bounds of a period filter, "dal" and "al", made in `parent`: each acts through
// `cambiata` once a date is typed in full and confirmed, not at every keystroke. `data`, when
// given, is put in both.
void CreaDalAl(QWidget *parent, QLineEdit *&dal, QLineEdit *&al, const std::function<void()> &cambiata,
               const QString &data = {});

} // namespace plat

#pragma once

// The date edits of the cash journal and its manual journals: "dd/mm/yyyy" with a four-digit year,
// typed into a mask. They report a change only when the text is a complete valid date, so typing
// a date key by key never raises a message or a rebuild half-way.

#include <QDate>
#include <QLineEdit>

class CampoData : public QLineEdit {
    Q_OBJECT
  public:
    explicit CampoData(const char *name, QWidget *parent = nullptr);
    QDate data() const; // null while the text is not a complete valid date

  signals:
    void dataCambiata(); // the text became (another) complete valid date
};

#pragma once

// The codes a new article gets and the units it may be measured in, without a widget: the
// article card offers them, the archive's duplication and the handheld import give them.

#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// Twelve digits followed by their EAN-13 check digit.
QString CalcEan13(const QString &dodici);
// The units of the setting [GENERALI] UM: of its first 30 characters, two letters per unit,
// each followed by one separator.
QStringList Unita(const QString &setting);
// The user code and automatic barcode a new article with that number gets.
QString CodiceUtente(int numero);
QString BarcodeAutomatico(int numero);

// Article numbers stay below 30000, the code of a document line that names no article.
constexpr int kFineNumeriArticolo = 30000;
// What the owner is told when no article number is left.
QString MsgNumeriArticoloEsauriti();

// The numbers new articles get: from the next value of the counter "ARTICOLI" on, passing over
// every number an article already holds (its CODICE read by value: "0027" holds 27), so a new
// article never takes the number of another, even with the counter behind (counters restored from
// an older backup). The articles are read once. Nothing is stored: the save that stores an article
// moves the counter to its number (SetCounter) with it.
class NumeriArticolo {
  public:
    explicit NumeriArticolo(db::Database &db);
    // The next free number, taken from then on; kFineNumeriArticolo when none below it is left.
    int prossimo();

  private:
    QSet<int> m_presi;
    int m_da = 0;
};

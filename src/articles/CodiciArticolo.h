#pragma once

// The codes a new article gets and the units it may be measured in, without a widget: the
// article card offers them, the archive's duplication gives them.

#include <QString>
#include <QStringList>

// Twelve digits followed by their EAN-13 check digit.
QString CalcEan13(const QString &dodici);
// The units of the setting [GENERALI] UM: of its first 30 characters, two letters per unit,
// each followed by one separator.
QStringList Unita(const QString &setting);
// The user code and automatic barcode a new article with that number gets.
QString CodiceUtente(int numero);
QString BarcodeAutomatico(int numero);

#include "CodiciArticolo.h"

QString CalcEan13(const QString &dodici)
{
    int somma = 0;
    for (int i = 0; i < 12 && i < dodici.size(); ++i) {
        const int cifra = dodici.at(i).digitValue();
        somma += (cifra < 0 ? 0 : cifra) * (i % 2 == 0 ? 1 : 3);
    }
    return dodici + QString::number((10 - somma % 10) % 10);
}

QStringList Unita(const QString &setting)
{
    QString resto = setting.left(30);
    QStringList unita;
    while (!resto.isEmpty()) {
        unita << resto.left(2);
        resto.remove(0, 3);
    }
    return unita;
}

QString CodiceUtente(int numero)
{
    return QString::number(numero).rightJustified(4, QLatin1Char('0'));
}

QString BarcodeAutomatico(int numero)
{
    return CalcEan13(QStringLiteral("8000000") + QString::number(numero + 10000));
}

#include "Inventar.h"

#include "db/Table.h"
#include "foundation/Config.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>

TFInventario *FInventario = nullptr;

TFInventario::TFInventario(db::Database *db, QWidget *parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("FInventario"));
    setWindowTitle(QStringLiteral("Inventario"));
    hide();
}

TFInventario::~TFInventario() = default;

bool TFInventario::CalcGiacenze(bool PerAnno)
{
    const int anno = plat::Clock::today().year();
    QCoreApplication::processEvents();
    const bool preventivi = FConfig && FConfig->scaprev && FConfig->scaprev->isChecked();
    try {
        CalcolaGiacenze(*m_db, PerAnno, preventivi, anno);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    return true;
}

bool TFInventario::CalcSaldi(bool IsCliente)
{
    try {
        CalcolaSaldi(*m_db, IsCliente);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    return true;
}

#include "platform/Riletti.h"

#include "db/Reader.h"
#include "db/Table.h"
#include "platform/Schermi.h"

#include <QMetaObject>
#include <QObject>

namespace plat {

namespace {

// The figures of one screen: the runs asked for before the first of them comes are one.
class Ricalcolo : public QObject {
  public:
    Ricalcolo(QObject *schermo, std::function<void()> ricalcola)
        : QObject(schermo), m_ricalcola(std::move(ricalcola))
    {
    }

    void chiedi()
    {
        if (m_chiesto)
            return;
        m_chiesto = true;
        // Behind what the engine queued for the other cursors of the table: they are all
        // refreshed when it runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_chiesto = false;
                // What the figures are made of now is what the screen shows from here on.
                const db::Reader::Renewing rinnova(db::Reader::current());
                m_ricalcola();
            },
            Qt::QueuedConnection);
    }

  private:
    std::function<void()> m_ricalcola;
    bool m_chiesto = false;
};

} // namespace

void RicalcolaSeRiletti(QObject *schermo, std::initializer_list<db::Table *> cursori,
                        std::function<void()> ricalcola)
{
    auto *r = new Ricalcolo(schermo, std::move(ricalcola));
    for (db::Table *t : cursori)
        QObject::connect(t, &db::Table::readAgain, r, &Ricalcolo::chiedi);
    // The tables behind the figures, read by whatever the screen used: its own reader says.
    if (db::Reader *lettore = LettoreDi(schermo))
        QObject::connect(lettore, &db::Reader::readAgain, r, &Ricalcolo::chiedi);
}

} // namespace plat

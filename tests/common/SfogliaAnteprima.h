#pragma once

// The preview form paged through as its user does: "next page" clicked each time the form waits
// for it (whether the button showed is kept in `visibile`), and the form closed once the drawing
// is over and the last page stands on screen after `attese` waits.

#include "sales/prints/Paint.h"

#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

class SfogliaAnteprima {
  public:
    // `inAttesa` runs at each wait, before the click.
    explicit SfogliaAnteprima(size_t attese, std::function<void()> inAttesa = {})
    {
        QObject::connect(&m_utente, &QTimer::timeout, FPaint, [this, inAttesa] {
            if (!FPaint->InAttesa)
                return;
            visibile.push_back(FPaint->bsucc->isVisible());
            if (inAttesa)
                inAttesa();
            FPaint->bsucc->click();
        });
        m_utente.start(0);
        QObject::connect(&m_chiudi, &QTimer::timeout, FPaint, [this, attese] {
            if (visibile.size() == attese && !FPaint->disegnando() && FPaint->isVisible())
                FPaint->accept();
        });
        m_chiudi.start(0);
    }

    void ferma()
    {
        m_utente.stop();
        m_chiudi.stop();
    }

    std::vector<bool> visibile;

  private:
    QTimer m_utente, m_chiudi;
};

#pragma once

// The fiscal cash-register link of the counter sale: "S&contrino" hands the sale to the register
// chosen by [REGCASSA] MARCA on the port of SERIALE (or the [REGCASSA] DEVICE path), with the
// line settings of SPEED, and runs the family's driver from a timer until the receipt is done.
//
// The counter-sale form keeps one CashRegister and, in BCassaClick, after its own checks (sale
// date, rows posted, an empty sale does nothing, entry overlays hidden, totals recomputed):
//     CassaSale sale;
//     sale.lines = CassaLinesFromElementi(*TElementi, DecDet);
//     m_cassa->setSettings(CashRegister::readSettings(PathProgramma + "Dati.ini"));
//     m_cassa->Scontrino(sale, SaleTotal);
// It disables every command while runningChanged(true) holds and presses "&Salva" on
// saveRequested(). A run that fails (no port, no answer, a refusal) shows its error box, closes
// the port and emits neither, so the sale stays open and unsaved; "S&contrino" sends it again.

#include "sales/register/CassaDriver.h"
#include "sales/register/CassaSale.h"
#include "platform/SerialPort.h"

#include <QObject>
#include <QString>

#include <memory>

class QTimer;
class RegisterIo;
namespace plat {
class BusyCursor;
}

class CashRegister : public QObject {
    Q_OBJECT
  public:
    struct Settings {
        QString device;         // from SERIALE (or DEVICE); empty when SERIALE is no port number
        int marca = 1;          // MARCA, 1-7
        int speed = 0;          // SPEED, 0-7
        int timeout = -1;       // TIMEOUT
        bool calcResto = false; // [GENERALI] CALCRESTO
    };
    static Settings readSettings(const QString &iniPath);

    // The driver of MARCA 1-7; nullptr for any other value.
    static std::unique_ptr<cassa::CassaDriver> makeDriver(int marca, RegisterIo &io, const CassaSale &sale,
                                                          const cassa::DriverOptions &options);

    explicit CashRegister(QObject *parent = nullptr);
    ~CashRegister() override;

    void setSettings(const Settings &settings) { m_settings = settings; }
    const Settings &settings() const { return m_settings; }

    // With CALCRESTO, asks "Contanti" and shows the change ("Credito Insufficiente!" when short;
    // a cancel or a text that is no number stops quietly); then OpenCashRegister. True when a run
    // started.
    bool Scontrino(CassaSale sale, double saleTotal);
    // Opens the port and starts the driver; false (after its error box) when it cannot.
    bool OpenCashRegister(const CassaSale &sale);
    // Stops the driver, closes the port, gives the commands back.
    void CloseCashRegister();

    // From the start of a run until its sale has been handed to "&Salva" (a receipt done is not
    // over before its sale is stored).
    bool isRunning() const { return m_driver != nullptr || m_ending; }
    plat::SerialPort &port() { return m_port; }
    const cassa::CassaDriver *driver() const { return m_driver.get(); }

  signals:
    void runningChanged(bool running);
    // The receipt is done: the form stores the sale ("&Salva").
    void saveRequested();

  private:
    void onTick();

    Settings m_settings;
    plat::SerialPort m_port;
    std::unique_ptr<RegisterIo> m_io;
    std::unique_ptr<cassa::CassaDriver> m_driver;
    std::unique_ptr<plat::BusyCursor> m_busy;
    QTimer *m_timer = nullptr;
    bool m_ending = false;
};

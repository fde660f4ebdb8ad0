#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box; typing q, v, k on its OK button shows the credit line.
class TFAboutr : public QDialog {
    Q_OBJECT
public:
    explicit TFAboutr(QWidget *parent = nullptr);
    ~TFAboutr() override;

    void BitBtn1Click();
    void BitBtn1KeyPress(QChar key);
    bool creditsVisible() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *BitBtn1 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QString m_sequenza; // part of the credit sequence typed so far
};

extern TFAboutr *FAboutr;

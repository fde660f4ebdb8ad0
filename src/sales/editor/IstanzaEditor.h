#pragma once

// What an editor held in a form variable (FVendPage, FSemplice, FBanco) does around its life: the
// variable let go when the editor goes, and the editor's own step run each time the program hides
// it. A member of the editor, so both end with the editor and before its widgets.

#include <QObject>

#include <functional>

class QWidget;

class IstanzaEditor : public QObject {
  public:
    // `nascosto` runs on a hide by the program, not by the window system (as on minimising).
    template <class Editor>
    IstanzaEditor(Editor *editor, Editor *&variabile, std::function<void()> nascosto)
        : IstanzaEditor(
              editor,
              [editor, &variabile] {
                  if (variabile == editor)
                      variabile = nullptr;
              },
              std::move(nascosto))
    {
    }
    ~IstanzaEditor() override;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    IstanzaEditor(QWidget *editor, std::function<void()> lascia, std::function<void()> nascosto);

    QWidget *m_editor;
    std::function<void()> m_lascia, m_nascosto;
};

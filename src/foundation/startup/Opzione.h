#pragma once

// A check box of the configuration as the screens read it: off when the configuration form is
// not made (start-up, tests) or has no such box.

class QCheckBox;
class TFConfig;

bool opzione(QCheckBox *TFConfig::*box);

#pragma once

class QTextEdit;

// Keeps the address details that `view` shows (AddressDetailsDocument) fitted to its width, now
// and whenever it is resized (a sticker dragged narrower, a preview placed by a narrow column).
// Once per view; a view showing other text is left as it is.
void keepAddressDetailsFitted(QTextEdit *view);

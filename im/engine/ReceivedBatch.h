#pragma once

namespace Vexaro {

class CClient;
class PayloadView;

// Stores the messages of a pull answer ("HistoryMessagesOuput" `list`) with the given save
// mode and delivers the new ones in order, left counting down to 0, with a 10 ms pause
// after each. Duplicates are neither delivered nor counted; a message the store could not
// write is delivered unsaved (local id 0), and not again once a later pull stores it.
void SaveAndDeliverBatch(CClient& client, const PayloadView& answer, int mode);

}  // namespace Vexaro

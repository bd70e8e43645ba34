/*
 * Defines the logging categories that the header declares, each bound to its dotted category name.
 */
#include "kvlogging.h"

Q_LOGGING_CATEGORY(lcKvLink, "halvio.kelvaro.link")
Q_LOGGING_CATEGORY(lcKvFrames, "halvio.kelvaro.frames")
Q_LOGGING_CATEGORY(lcKvTransactions, "halvio.kelvaro.transactions")
Q_LOGGING_CATEGORY(lcKvUpload, "halvio.kelvaro.upload")
Q_LOGGING_CATEGORY(lcKvDeviceLog, "halvio.kelvaro.devicelog")
Q_LOGGING_CATEGORY(lcKvCloud, "halvio.kelvaro.cloud")

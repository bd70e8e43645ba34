// The VU-50 panel's "Diagnostics" tab: eight read-only tables built on the first visit of the
// tab. Every cell names its module, register, data type and scaling; the extension binds the
// cells to their registers when signalSetupDiagnostics arrives.
#include "talvexvu50view.h"

#include "diagnosticsformatters.h"
#include "diagnosticstable.h"
#include "diagnosticstablecell.h"
#include "diagnosticstables.h"

namespace {

// Module types of the VU-50's boards.
constexpr int MainBoard = 0x8B;
constexpr int Seed = 0x62;
constexpr int PreAmp = 0x63;
constexpr int Booster = 0x6A;
constexpr int PulsePicker = 0x79;
constexpr int MonitorShutter = 0x8A;

// Register data types the cells decode.
constexpr int UInt8 = 0x01;
constexpr int UInt16 = 0x02;
constexpr int UInt32 = 0x04;
constexpr int Int16Signed = 0x12;
constexpr int Status32 = 0x34;
constexpr int Float32 = 0x24;
constexpr int Text = 0x40;

// Wraps a raw integer in an OptionalValue that has been set, so the fixed supply bounds below
// count as present limits rather than absent ones.
OptionalValue limit(qint32 value)
{
    OptionalValue v;
    v.set(value);
    return v;
}

// Unit texts shared by several of the tables below; tables that need a unit only once define it
// locally instead.
const QString kHz = QStringLiteral("kHz");
const QString hours = QStringLiteral("Hrs");
const QString volts = QStringLiteral("V");
const QString degrees = QStringLiteral("\u00B0C");
const QString milliamperes = QStringLiteral("mA");

} // namespace

// Returns an empty list until createDiagnosticsTables has run, because m_diagnosticsTables is null
// before then.
QList<DiagnosticsTableCell*> TalvexVU50View::diagnosticsTableCells() const
{
    return m_diagnosticsTables ? m_diagnosticsTables->cells() : QList<DiagnosticsTableCell*>();
}

// Builds the eight tables in display order and hands each to m_diagnosticsTables; only the last
// call to addTable passes true. The page layout is built after every table has been added, the
// known service state is applied next, and signalSetupDiagnostics is emitted last. The extension
// therefore receives a view whose diagnosticsTableCells already lists every cell.
void TalvexVU50View::createDiagnosticsTables()
{
    // The harmonics module type is read from the member once here, so every harmonics cell built
    // below uses the value held at build time.
    const int harmonics = m_harmonicsModuleType;
    // These signals decide at run time whether the conditional rows they are passed to are shown;
    // the tables only keep the pointers.
    DiagnosticsTableVisibilitySignal* d5 = &d5DiagnosticsVisibility;
    DiagnosticsTableVisibilitySignal* harmonicsRow = &harmonicsDiagnosticsVisibility;
    DiagnosticsTableVisibilitySignal* secondOven = &secondOvenDiagnosticsVisibility;

    m_diagnosticsTables = new DiagnosticsTables();

    auto* timing = new DiagnosticsTable();
    // In every addCell call below, the first argument is the value column and the second is the
    // row, counted in the order the addRow, addConditionalRow and addButtonRow calls add rows.
    timing->addHeader(tr("Timing"))
        ->addHeader(tr("Value"))
        ->addRow(tr("Seed frequency"), false, false)
        ->addRow(tr("Fiber AOM divide by"), false, false)
        ->addRow(tr("Freespace AOL divide by"), false, false)
        ->addRow(tr("Internal repetition rate"), false, false)
        ->addRow(tr("Output repetition rate"), false, false)
        ->addRow(tr("Standard repetition rate"), false, false)
        ->addRow(tr("Minimum repetition rate"), false, false);
    // A divisor of 1000 scales the raw register value before display, so a raw 40000 reads as 40
    // kHz.
    timing->addCell(0, 0, MainBoard, 0x7A, UInt32)->setDivisor(1000, 0)->setUnit(kHz);
    // The two divide-by rows are plain counts: no divisor and no unit.
    timing->addCell(0, 1, PulsePicker, 0xB7, UInt16);
    timing->addCell(0, 2, PulsePicker, 0xBB, UInt16);
    timing->addCell(0, 3, PulsePicker, 0xB6, UInt32)->setDivisor(1000, 0)->setUnit(kHz);
    timing->addCell(0, 4, PulsePicker, 0xBA, UInt32)->setDivisor(1000, 0)->setUnit(kHz);
    timing->addCell(0, 5, MainBoard, 0xBC, UInt32)->setDivisor(1000, 0)->setUnit(kHz);
    timing->addCell(0, 6, MainBoard, 0xBE, UInt32)->setDivisor(1000, 0)->setUnit(kHz);
    m_diagnosticsTables->addTable(timing, false);

    // The stretcher's values are floats in one register: β2, β3, β4, wavelength offset, β5.
    auto* tuning = new DiagnosticsTable();
    tuning->addHeader(tr("Pulse tuning"))
        ->addHeader(tr("Value"))
        ->addRow(tr("Dispersion \u03B22"), false, false)
        ->addRow(tr("Dispersion \u03B23"), false, false)
        ->addRow(tr("Dispersion \u03B24"), false, false)
        ->addConditionalRow(tr("Dispersion \u03B25"), d5, false)
        ->addRow(tr("Wavelength offset"), false, false)
        ->addRow(tr("Status"), false, false)
        ->addRow(tr("Pulse stretcher firmware version"), false, false)
        ->addRow(tr("Pulse stretcher serial"), true, false);
    // All five floats come from register 0xB6 at the byte offsets given last. Rows 3 and 4 take
    // offsets 16 and 12, which is the reverse of their row order, because the register stores the
    // wavelength offset before β5.
    tuning->addCell(0, 0, MainBoard, 0xB6, Float32, 0)->setPrecision(1, 0);
    tuning->addCell(0, 1, MainBoard, 0xB6, Float32, 4)->setPrecision(1, 0);
    tuning->addCell(0, 2, MainBoard, 0xB6, Float32, 8)->setPrecision(1, 0);
    tuning->addCell(0, 3, MainBoard, 0xB6, Float32, 16)->setPrecision(1, 0);
    tuning->addCell(0, 4, MainBoard, 0xB6, Float32, 12)->setPrecision(1, 0);
    // The status register is shown as text through formatPulseStretcherStatus rather than as a
    // number.
    tuning->addCell(0, 5, MainBoard, 0x3E, Status32)->setTextFormatter(formatPulseStretcherStatus);
    tuning->addCell(0, 6, MainBoard, 0x75, Text);
    tuning->addCell(0, 7, MainBoard, 0x73, Text);
    m_diagnosticsTables->addTable(tuning, false);

    // Column 0 "Counts", column 1 "Signal".
    auto* photo = new DiagnosticsTable();
    photo->addHeader(tr("Photo diodes"))
        ->addHeader(tr("Counts"))
        ->addHeader(tr("Signal"))
        ->addRow(tr("Seed (average)"), true, false)
        ->addRow(tr("Seed (peak)"), true, false)
        ->addRow(tr("Seed noise"), true, false)
        ->addRow(tr("Amp 1 input"), true, false)
        ->addRow(tr("Amp 2 input"), true, false)
        ->addRow(tr("Amp 4 input"), false, false)
        ->addRow(tr("Amp 4 back reflection"), false, false)
        ->addRow(tr("Amp 4 power lock"), true, false)
        ->addRow(tr("Average output"), false, false)
        ->addRow(tr("Peak power"), false, false)
        ->addConditionalRow(tr("Harmonics power"), harmonicsRow, false);
    const QString percent = QStringLiteral("%");
    const QString milliwatts = QStringLiteral("mW");
    const QString watts = QStringLiteral("W");
    // The seed rows fill only the Signal column; each reading is scaled by 10 and has its own
    // parameters register.
    photo->addCell(1, 0, Seed, 0x12, UInt16)->setDivisor(10, 1)->setUnit(percent)->setParametersRegister(0x42);
    photo->addCell(1, 1, Seed, 0x13, UInt16)->setDivisor(10, 1)->setUnit(percent)->setParametersRegister(0x43);
    photo->addCell(1, 2, Seed, 0x14, UInt16)->setDivisor(10, 1)->setUnit(percent)->setParametersRegister(0x44);
    photo->addCell(1, 3, PreAmp, 0x18, UInt16)->setDivisor(10, 1)->setUnit(percent)->setParametersRegister(0x49);
    // The amplifier 2 input fills only the Counts column.
    photo->addCell(0, 4, PulsePicker, 0x10, UInt16)->setParametersRegister(0x40);
    // Rows 5 to 7 read their counts from the same booster register 0x7C, at byte offsets 28, 32
    // and 42.
    photo->addCell(0, 5, Booster, 0x7C, UInt16, 28)
        ->setParametersRegister(0x7F)
        ->setParametersDecoder(decodeLowLimitAtByte42);
    // The signal cell decodes the same parameters register as its count cell, and it points back
    // to the count at 0x7C offset 28 as its limit value. It is shown only in service mode.
    photo->addCell(1, 5, Booster, 0x12, UInt16)
        ->setUnit(milliwatts)
        ->setParametersRegister(0x7F)
        ->setParametersDecoder(decodeLowLimitAtByte42)
        ->setLimitValueRegister(0x7C, 28)
        ->setServiceOnly();
    // Row 6 mirrors row 5 with offset 32 and the high-limit decoder in place of the low-limit one.
    photo->addCell(0, 6, Booster, 0x7C, UInt16, 32)
        ->setParametersRegister(0x7F)
        ->setParametersDecoder(decodeHighLimitAtByte12);
    photo->addCell(1, 6, Booster, 0x11, UInt16)
        ->setUnit(milliwatts)
        ->setParametersRegister(0x7F)
        ->setParametersDecoder(decodeHighLimitAtByte12)
        ->setLimitValueRegister(0x7C, 32)
        ->setServiceOnly();
    // The power-lock count has no signal-side limits and no parameters register.
    photo->addCell(0, 7, Booster, 0x7C, UInt16, 42);
    photo->addCell(1, 7, Booster, 0x10, UInt32)->setDivisor(1000000, 1)->setUnit(watts);
    photo->addCell(1, 8, MainBoard, 0xE8, UInt16)->setDivisor(10, 1)->setUnit(watts);
    photo->addCell(1, 9, MainBoard, 0xEB, UInt16)->setDivisor(10, 1);
    // This cell uses the harmonics module type, so it follows whichever module was recorded; its
    // row is conditional on harmonicsRow.
    photo->addCell(1, 10, harmonics, 0x10, UInt16)->setUnit(watts);
    m_diagnosticsTables->addTable(photo, false);

    auto* voltages = new DiagnosticsTable();
    voltages->addHeader(tr("System voltages"))
        ->addHeader(tr("Voltage"))
        ->addRow(tr("Control unit"), false, false)
        ->addRow(tr("Remote head"), false, false)
        ->addConditionalRow(tr("Harmonics module"), secondOven, false)
        ->addRow(tr("Kelvaro - Preamp"), true, false)
        ->addRow(tr("Kelvaro - Booster"), true, false)
        ->addRow(tr("Kelvaro - Seed"), true, false)
        ->addRow(tr("Kelvaro - Mainboard"), false, false)
        ->addConditionalRow(tr("Kelvaro - Harmonics"), harmonicsRow, false);
    // Returns the cell, so each caller can chain its own limits. A divisor of 1000 turns
    // millivolts into volts: a raw 12000 reads as 12 V.
    const auto voltage = [voltages](int row, int module, int registerId) {
        return voltages->addCell(0, row, module, registerId, UInt16)->setDivisor(1000, 1)->setUnit(volts);
    };
    // Rows 0 to 2 take their limits from parameters registers rather than from fixed values.
    voltage(0, MainBoard, 0x15)->setParametersRegister(0x45);
    voltage(1, Booster, 0x92)->setParametersRegister(0xC2);
    voltage(2, harmonics, 0x12)->setParametersRegister(0x44);
    // The bus supplies: fixed 10.0 V to 14.0 V, compared on the raw millivolts.
    const int supplies[][3] = {{3, PreAmp, 0x91}, {4, Booster, 0x91}, {5, Seed, 0x1B},
                               {6, MainBoard, 0x12}, {7, harmonics, 0x11}};
    for (const auto& supply : supplies)
        voltage(supply[0], supply[1], supply[2])->setLowLimit(limit(10000))->setHighLimit(limit(14000));
    m_diagnosticsTables->addTable(voltages, false);

    // Run times count seconds and are shown in hours.
    auto* runtime = new DiagnosticsTable();
    runtime->addHeader(tr("Runtime"))
        ->addHeader(tr("Value"))
        ->addRow(tr("Seed runtime"), false, false)
        ->addRow(tr("Seed recalibration count"), true, false)
        ->addRow(tr("Seed runtime since last recalibration"), true, false)
        ->addRow(tr("Pulse picker runtime"), true, false)
        ->addRow(tr("Booster runtime"), false, false)
        ->addRow(tr("Shutterboard runtime"), false, false)
        ->addConditionalRow(tr("Harmonics runtime"), harmonicsRow, false)
        ->addConditionalRow(tr("Harmonics oven 1 runtime"), harmonicsRow, true)
        ->addConditionalRow(tr("Harmonics oven 2 runtime"), secondOven, true)
        ->addRow(tr("Service counter"), false, false)
        ->addButtonRow(tr("Lock"), &serviceLockSignal, true, false, nullptr)
        ->addButtonRow(tr("Recalibrate seed"), &seedRecalibrationSignal, true, false, nullptr);
    // Unlike voltage, this lambda returns nothing, so its cells cannot be chained further. A count
    // of 5400 seconds divided by 3600 is 1.5 hours.
    const auto runHours = [runtime](int row, int module, int registerId) {
        runtime->addCell(0, row, module, registerId, UInt32)->setDivisor(3600, 1)->setUnit(hours);
    };
    runHours(0, Seed, 0x80);
    // The recalibration count is a signed 16-bit register shown as it is, without a divisor or
    // unit.
    runtime->addCell(0, 1, Seed, 0x38, Int16Signed);
    runHours(2, Seed, 0x82);
    runHours(3, PulsePicker, 0x80);
    runHours(4, Booster, 0x8C);
    runHours(5, MonitorShutter, 0x80);
    runHours(6, harmonics, 0x80);
    runHours(7, harmonics, 0x81);
    runHours(8, harmonics, 0x82);
    // The service counter is a raw UInt32 and is not converted to hours.
    runtime->addCell(0, 9, MainBoard, 0xEC, UInt32);
    m_diagnosticsTables->addTable(runtime, false);
    // Connects the Recalibrate seed button row's signal to slotShiftSESAMSpot; the lock button's
    // signal is not connected in this method.
    connect(&seedRecalibrationSignal, &DiagnosticsTableSignal::signal, this, &TalvexVU50View::slotShiftSESAMSpot);

    auto* states = new DiagnosticsTable();
    states->addHeader(tr("State machines"))
        ->addHeader(tr("State"))
        ->addRow(tr("Flow switch present"), true, false)
        ->addRow(tr("Flow switch state"), false, false)
        ->addRow(tr("Emission state"), false, false)
        ->addRow(tr("Shutter state"), false, false);
    // Register 0x34 is read twice: once formatted as yes or no for presence, and once as the
    // flow-switch state using the device status bits.
    states->addCell(0, 0, MonitorShutter, 0x34, UInt32)->setTextFormatter(formatYesNo);
    states->addCell(0, 1, MonitorShutter, 0x34, UInt32)
        ->setTextFormatter(formatFlowSwitchState)
        ->setUsesDeviceStatusBits();
    states->addCell(0, 2, MainBoard, 0x30, UInt8)->setTextFormatter(formatEmissionState);
    states->addCell(0, 3, MonitorShutter, 0x33, UInt8)->setTextFormatter(formatShutterState);
    m_diagnosticsTables->addTable(states, false);

    // Column 0 "Temperature", column 1 "Humidity".
    auto* temperatures = new DiagnosticsTable();
    // Here the whole table is service-only; the other tables mark single cells as service-only
    // instead.
    temperatures->setServiceOnly(true)
        ->addHeader(tr("Temperature monitoring"))
        ->addHeader(tr("Temperature"))
        ->addHeader(tr("Humidity"))
        ->addRow(tr("Seed board"), false, false)
        ->addRow(tr("Pre-amp board"), false, false)
        ->addRow(tr("Remote head chassis"), false, false)
        ->addRow(tr("Remote head compressor"), false, false)
        ->addRow(tr("Quellon-BASE"), true, false)
        ->addRow(tr("Pump cage"), true, false)
        ->addRow(tr("AOM temperature"), true, false)
        ->addConditionalRow(tr("Harmonics module"), harmonicsRow, false);
    // Every temperature is divided by 10 and given a parameters register. The data type is passed
    // per row because rows 2 to 6 are Int16Signed and the rest are UInt16.
    const auto temperature = [temperatures](int row, int module, int registerId, int dataType, int parameters) {
        temperatures->addCell(0, row, module, registerId, dataType)
            ->setDivisor(10, 1)
            ->setUnit(degrees)
            ->setParametersRegister(parameters);
    };
    temperature(0, Seed, 0x18, UInt16, 0x48);
    temperature(1, PreAmp, 0x1D, UInt16, 0x4D);
    temperature(2, MonitorShutter, 0x13, Int16Signed, 0x43);
    temperature(3, MonitorShutter, 0x12, Int16Signed, 0x42);
    temperature(4, Booster, 0x98, Int16Signed, 0xC8);
    temperature(5, Booster, 0x9A, Int16Signed, 0xCA);
    temperature(6, Booster, 0x93, Int16Signed, 0xC3);
    temperature(7, harmonics, 0x15, UInt16, 0x40);
    const QString relativeHumidity = QStringLiteral("%RH");
    // Only rows 2, 3 and 7 have a humidity cell, and only row 7 divides its reading by 10; the
    // other rows leave the Humidity column empty.
    temperatures->addCell(1, 2, MonitorShutter, 0x11, UInt16)->setUnit(relativeHumidity)->setParametersRegister(0x41);
    temperatures->addCell(1, 3, MonitorShutter, 0x10, UInt16)->setUnit(relativeHumidity)->setParametersRegister(0x40);
    temperatures->addCell(1, 7, harmonics, 0x16, UInt16)
        ->setDivisor(10, 1)
        ->setUnit(relativeHumidity)
        ->setParametersRegister(0x45);
    m_diagnosticsTables->addTable(temperatures, false);

    // Columns: 0 current, 1 temperature, 2 voltage, 3 monitor.
    auto* pumps = new DiagnosticsTable();
    pumps->addHeader(tr("Pump diodes"))
        ->addHeader(tr("Current"))
        ->addHeader(tr("Temperature"))
        ->addHeader(tr("Voltage"))
        ->addHeader(tr("Monitor"))
        ->addRow(tr("Seed diode"), true, false)
        ->addRow(tr("Amp 1 diode"), true, false)
        ->addRow(tr("Amp 2 diode"), true, false)
        ->addRow(tr("Amp 3 diode"), false, false)
        ->addRow(tr("Amp 4 diode"), false, false);
    const QString microamperes = QStringLiteral("\u03BCA");
    // The seed and pre-amplifier diodes: current, temperature, voltage and monitor registers
    // with their parameters registers.
    const int lowPowerDiodes[][9] = {{0, Seed, 0x10, 0x17, 0x1A, 0x11, 0x40, 0x47, 0x4A},
                                     {1, PreAmp, 0x10, 0x1B, 0x16, 0x12, 0x40, 0x4B, 0x46},
                                     {2, PreAmp, 0x11, 0x1C, 0x17, 0x13, 0x41, 0x4C, 0x47}};
    const int lowPowerMonitorParameters[] = {0x41, 0x42, 0x43};
    // The loop bound of 3 matches the length of both arrays above.
    for (int i = 0; i < 3; ++i) {
        const int* d = lowPowerDiodes[i];
        // Current and temperature are divided by 10 and voltage by 1000; the monitor value in μA
        // is shown unscaled.
        pumps->addCell(0, d[0], d[1], d[2], UInt16)->setDivisor(10, 1)->setUnit(milliamperes)->setParametersRegister(d[6]);
        pumps->addCell(1, d[0], d[1], d[3], UInt16)->setDivisor(10, 1)->setUnit(degrees)->setParametersRegister(d[7]);
        pumps->addCell(2, d[0], d[1], d[4], UInt16)->setDivisor(1000, 1)->setUnit(volts)->setParametersRegister(d[8]);
        pumps->addCell(3, d[0], d[1], d[5], UInt16)->setUnit(microamperes)->setParametersRegister(lowPowerMonitorParameters[i]);
    }
    // The booster diodes in rows 3 and 4 are added one by one, each with its own parameters
    // decoder. Row 3 has no monitor cell, and its voltage cell is service-only.
    pumps->addCell(0, 3, Booster, 0x1D, UInt16)
        ->setUnit(milliamperes)
        ->setParametersRegister(0x28)
        ->setParametersDecoder(decodeHighLimitAtByte0);
    pumps->addCell(1, 3, Booster, 0x99, UInt16)->setDivisor(10, 1)->setUnit(degrees)->setParametersRegister(0xC9);
    pumps->addCell(2, 3, Booster, 0x1C, UInt16)
        ->setDivisor(1000, 1)
        ->setUnit(volts)
        ->setParametersRegister(0x27)
        ->setParametersDecoder(decodeLimitsAround500)
        ->setServiceOnly();
    pumps->addCell(0, 4, Booster, 0x1A, UInt16)
        ->setUnit(milliamperes)
        ->setParametersRegister(0xB8)
        ->setParametersDecoder(decodeHighLimitAtByte2);
    pumps->addCell(1, 4, Booster, 0x97, UInt16)->setDivisor(10, 1)->setUnit(degrees)->setParametersRegister(0xC7);
    pumps->addCell(2, 4, Booster, 0x19, UInt16)
        ->setDivisor(1000, 1)
        ->setUnit(volts)
        ->setParametersRegister(0xBD)
        ->setParametersDecoder(decodeLimitsAround2000)
        ->setServiceOnly();
    // The amplifier 4 monitor value comes from the main board rather than the booster, and it is
    // shown only in service mode.
    pumps->addCell(3, 4, MainBoard, 0xE9, UInt16)->setServiceOnly();
    // This is the last table, and the only one added with true.
    m_diagnosticsTables->addTable(pumps, true);

    // The layout is built only after all eight tables have been added to m_diagnosticsTables.
    m_diagnosticsPage->setLayout(m_diagnosticsTables->buildLayout());
    m_diagnosticsBuilt = true;
    // Tables start locked; a service state reported before they existed applies at once.
    if (m_serviceStateKnown)
        m_diagnosticsTables->setServiceUnlocked(m_serviceUnlocked);
    // Emitted last, so handlers that bind cells to registers find every table and cell already in
    // place.
    emit signalSetupDiagnostics(this);
}

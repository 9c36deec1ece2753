#pragma once
// The AGM object: the one FORC data set, everything derived from it, and the
// settings that steer the computations. Its operations are defined in the
// files of engine/ and datafiles/ that own them.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "engine/data_record.h"
#include "engine/density_cells.h"
#include "engine/end_points.h"
#include "engine/field_window.h"
#include "engine/netinfo.h"
#include "engine/smoothing.h"

// One model mode of the string model (a parameter the digit keys step).
struct Mode {
    uint32_t Type = 0;     // 0..8, the kind of mode line
    int32_t Context = 0;   // which model quantity it acts on
    float Value = 0;       // current value
    std::string Name;      // mode name
    float Inc = 0;         // increment per key press (times KeyFactor)
    uint16_t Index = 0;    // NModes when made (one less than its slot)
};

// What one analysis pass did that whoever shows the results must follow.
struct AnalysisPass {
    bool CursorReset = false;  // the cursor was put back on the data (a rebuilt string model)
    const DensityResults* Cells = nullptr;  // the density cells as they are after the pass
};

// AFlags bits: which optional arrays exist.
enum : uint8_t {
    AF_MR = 1, AF_MRH = 2, AF_MRH2 = 4, AF_TMDATA = 8, AF_HB = 16, AF_HNETM = 32, AF_MRHNET = 64
};
constexpr uint8_t USEHQ = 39;  // any of Mr, MrH, MrH2, HNet_M: HNet is computed

class AGM {
public:
    AGM();
    // Releases every array, descriptor and mode it owns (engine/agm.cpp).
    ~AGM();
    AGM(const AGM&) = delete;
    AGM& operator=(const AGM&) = delete;

    int32_t AGMode = NoFileRead;   // kind of data file (FileMode; datafiles/file_kinds.h)
    int32_t UnitSystem = 0;        // 0 cgs (Oe, emu), 1 SI (T, A m^2)
    std::string HUnits[2] = {FieldUnitNames[0], FieldUnitNames[1]};
    std::string MUnits[2] = {MomentUnitNames[0], MomentUnitNames[1]};
    uint16_t NForcF = 0;           // FORCs announced by the header
    uint16_t NSegs = 0;            // segments announced by the header
    uint32_t NData = 0;            // points announced or estimated
    uint16_t NForc = 0;            // FORCs in use
    uint16_t iHPastHR = 0;         // first HNet node past the reversal nodes
    uint8_t DriftStale = 1;        // corrections must be re-applied
    uint8_t FudgeReport = 1;       // next plaquette pass reports how MemoryFudge fitted
    uint16_t DropFirst = 0;        // 0 or 2
    uint16_t DropRight = 0;        // points ignored at the high-field end of each FORC
    uint8_t NDataGiven = 0;        // the header's NData line was read
    float FractionSaturated = 0;   // fraction drawn in full colour by the automatic saturation
    float OverSat = 1.0f;          // colour over-saturation factor
    float SatDens = 0;             // density at which the density colours saturate
    uint8_t DriftOn = 0;           // drift correction switched on
    int16_t HCol = -1;             // field column of a VSM csv file
    int16_t MCol = -1;             // moment column of a VSM csv file
    float DriftFactor = 1.0f;      // weight of the drift correction, -1.0 .. 2.0
    float DriftStep = 0.1f;        // change of DriftFactor per key press
    float* HCor = nullptr;         // corrected field of every point
    float* MCor = nullptr;         // corrected moment of every point
    float* HData = nullptr;        // field as read or synthesized
    float* MData = nullptr;        // moment as read or synthesized
    NetInfo* FORCNet_Info;         // the four point arrays
    NetInfo* PreisNet_Info = nullptr;  // plaquette vertex buffers; made by the display
    float* HQ = nullptr;           // field of each HNet node
    float* Mr = nullptr;           // reversible moment at each node
    float* MrH = nullptr;          // dMr/dH at each node
    float* MrH2 = nullptr;         // derivative of MrH at each node
    float* HNet_M = nullptr;       // total moment at each node
    uint16_t* HNet_iFORC = nullptr;  // FORC of each node
    uint32_t* HNet_iPt = nullptr;  // point index of each node
    NetInfo* HNet_Info;            // HNet
    NetInfo* MrHNet_Info = nullptr;   // MrH bar-graph net; made by the display
    NetInfo* MrH2Net_Info = nullptr;  // MrH2 comb net; made by the display
    float* PreisNet_HI = nullptr;  // H of each plaquette vertex
    float* PreisNet_HR = nullptr;  // HR of each plaquette vertex
    float* PreisNet_Dens = nullptr;  // density at each plaquette vertex
    float* T_MData = nullptr;      // moment at each plaquette vertex
    NetInfo* TempNet_Info = nullptr;  // capacity of the plaquette vertex arrays
    uint8_t AFlags = 0;            // AF_* bits
    float MaxDens = 0;             // largest |density| of the last plaquette pass
    uint32_t* iStart = nullptr;    // first point of each FORC, NForc+1 entries
    float* DriftM = nullptr;       // moment drift per FORC
    uint16_t iCur = 0;             // FORC being read
    uint32_t iPoint = 0;           // point being read
    float SlopeCorrection = 0;     // slope of the linear background removed from M
    float SlopeStep = 1e30f;       // change of SlopeCorrection per key step; 1e30 = not chosen
    uint8_t HasCalibLine = 0;      // each FORC of the file begins with a calibration line
    float MCal0 = 0;               // calibration moment of FORC 0
    int16_t FORCMode = 0;          // 0 total M, 1 M minus reversible part, 2 reversible part
    float Interaction = 0;         // mean-field interaction coefficient
    float InteractionStep = 1e30f; // change of Interaction per key step; 1e30 = not chosen
    float HCal = 0;                // calibration field from the header
    float HNcr = 0;                // field increment between successive points
    float HSat = 0;                // saturation field from the header
    float LongFORC_H = -1e30f;     // highest last-point field of any FORC so far
    uint16_t LongFORC = 0;         // FORC that reaches LongFORC_H
    uint16_t NModes = 0;           // model modes in Modes
    Mode* Modes[11] = {};          // slots 1..10
    float Hc0 = 0;                 // coercivity offset of the hysteron synthesis (loop variable)
    float Hb0 = 0;                 // bias offset of the hysteron synthesis (loop variable)
    // The smoothed density. While SF > 0 the plaquettes show it: PreisNet_Dens
    // holds the smoothed value at each cell's centre (or value / standard
    // error with ShowSignificance). What the exports read is Cells: the exact
    // and the smoothed density of every cell as values of their own.
    SmoothingSettings Smoothing;   // SF 0 = the exact density is shown (the default)
    bool HalfDensity = false;      // exports carry -1/2 d2M/dHdHR instead of -d2M/dHdHR
    HeaderLimits Limits;           // the header's Hc and Hb limits; NaN: not given
    uint8_t RemanenceForcs = 0;    // 1: remanence FORCs of a multiple-segment file, 2: its in-field FORCs
    FigureRange Range;             // window of the figures, grid and profiles (SetGlobal FigureRange)
    EndPointMode EndPoints = EndPointMode::Keep;  // off-grid last points (SetGlobal EndPoints)
    bool ShowSignificance = false; // with SF > 0 the density plot shows value / standard error
    uint8_t SmoothStale = 0;       // the smoothed values must be computed anew (the SF changed)
    uint8_t ShownStale = 0;        // the density shown must be made anew from the kept cells
    DensityResults Cells;          // the exact and smoothed cells the analysis pass made
    // Points whose moment was made rather than measured (an extrapolated end
    // point, say), one byte a point, 1 = replaced: the plaquettes keep them,
    // the smoothing fits leave them out. Empty when none is. DROP_FIRST's
    // first points need no mark: DropFirst says they are replaced.
    std::vector<uint8_t> MomentReplaced;
    void MarkMomentReplaced(uint32_t point);  // engine/smoothed_density.cpp

    // --- data model (engine/agm.cpp) ---
    static uint32_t MaxPoints;     // most points the point arrays may hold
    void ReallocFORCNet();
    void ReallocHNet();
    void ReallocTemp();
    void DeAllocate();
    void ForbidInHystMode(const std::string& word);

    // --- a data file read (engine/agm_data_file.cpp) ---
    // The start of a read: the header settings as they are, and the point
    // arrays handed over (the AGM object holds none until it takes the record).
    DataFileRecord RecordForRead();
    // The data set of a finished read: every field from the record, the point
    // arrays by moving their buffers; the analysis starts anew on it.
    void TakeDataFile(DataFileRecord&& r);

    // --- grid and synthesis (engine/grid.cpp, engine/synth.cpp) ---
    void AllocateGrid(std::istream& is);
    void Synth(std::istream& is);

    // --- corrections (engine/drift.cpp) ---
    void DriftCor();
    float InterpMr(uint32_t& hint, float H);
    // --- field grid with the reversible moment (engine/calcrev.cpp) ---
    void CalcRev();
    bool StepFORCMode();  // false when already at the last mode
    // --- plaquettes of the density (engine/plaquettes.cpp) ---
    void CalcPlaquettes();
    float MStart(uint16_t f);
    // --- the smoothed density (engine/smoothed_density.cpp) ---
    // New settings: the next analysis pass computes only the smoothing when
    // the cells are current, and going back to SF 0 recomputes the plaquettes.
    void SetSmoothing(const SmoothingSettings& s);
    // The smoothed values of the current cells, then the density shown.
    void SmoothCells();
    // PreisNet_Dens, the Dens variable's range and MaxDens from the kept cells.
    void ShowDensity();

    // --- string model modes (engine/modes.cpp) ---
    void ApplyModes(int32_t context, float x, float& q);
    void ModeKey(int i, bool up);
    void ModeStep(Mode& mode, bool up);
    void ListModes();

    // --- the analysis pass (engine/analyse.cpp) ---
    // Recomputes what is stale in a fixed order: the string model's curves,
    // the corrections, the field grid with the reversible moment (when AFlags
    // asks for it), the plaquettes, the smoothed density (SF > 0) and the
    // automatic saturation. No window is
    // needed; the display's refresh runs it before its uploads.
    // pointsFinal, when given, is called once the corrected points (HCor,
    // MCor) are what the rest of the pass and its results take, before the
    // plaquettes: what needs only them can start beside the rest.
    AnalysisPass Analyse(const std::function<void()>& pointsFinal = {});
    // The next pass computes the plaquettes and their density also where no
    // display has asked for them (a batch file, a command that writes them).
    void WantDensity();

    // --- synthesized-data writers (datafiles/writers.cpp) ---
    void WriteSynAGM();
    void WriteLongFile();
};

// The program-wide AGM object, made by the entry point before the first command.
extern AGM* TheAGM;

// A new data set: TheAGM made anew (the old one released) and the analysis
// state (engine/analysis.h) back at its start values. Part of the one reset
// of the program-wide objects (driver/reset.h).
void RenewDataSet();

// Fatal stop "word WORD not allowed in PMC_Hyst mode, only FORC or RFORC!"
// when mode is that of a hysteresis loop.
void ForbidInHystMode(int32_t mode, const std::string& word);

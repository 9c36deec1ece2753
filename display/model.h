#pragma once
// The display's data model: ranges, axes, plots (Things), curves, windows and
// the Display object, over the variables of the analysis (engine/analysis.h).
// No GL or GLFW header is included here, so the model is made, read and
// tested without a context. GL object names are plain unsigned ints (GLuint
// is unsigned int); 0 means not made yet.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "display/cell_buffers.h"
#include "engine/analysis.h"
#include "engine/netinfo.h"

class AGM;
struct GLFWwindow;

// A named view on a variable, with the variable's value at the cursor.
struct Range {
    Range(const std::string& name, ::Vbl* vbl);
    ::Vbl* Vbl;
    float Cur = 0;          // the variable's value at the cursor
    std::string Name;       // "H", "HR", "M", "Mr", "MrH", "MrH2", "Hc", "Hb", "Dens"
};

struct Axis {
    Range* Rng = nullptr;   // what the axis measures
    float Len = 0;          // extent in pixels
    float pc = 0;           // value at the centre
    float ph = 0;           // half the value span shown
    uint32_t XBuf = 0, YBuf = 0;  // axis-and-tic vertex buffers; made on first upload
    uint16_t NVert = 2;     // vertices in those buffers

    void Scale();
};

// Colour-cycle record of the Plot option ColorMarquee.
struct ColorCycle {
    float Red = 0, Green = 1, Blue = 1;
    float Step = 0.1f;
    uint16_t Component = 1;
    uint16_t StartIndex = 1;
    bool Active = false;    // called IncColor in messages
};

struct Thing;
struct Window;

// What a curve draws (Curv::Which).
enum CurvKind : uint32_t {
    CK_FORCs = 0,    // the FORC lines
    CK_Density = 1,  // the plaquettes of the density
    CK_Line = 2,     // a line graph (Mr)
    CK_Bar = 3,      // a bar graph (MrH)
    CK_Comb = 4,     // a comb (MrH2)
};

// A Thing's type: the index of its name in Display::ThingTypeNames.
enum ThingKind : uint32_t { HM_Type = 0, Preis_Type = 1, Graph_Type = 2, ColorAdjust_Type = 3 };

// Thing::Flags bits.
enum : uint16_t {
    TF_HIDDEN = 1,    // not drawn (set until a Plot line prepares the Thing)
    TF_ROTATE90 = 4,  // turned by +90 degrees
    TF_BACK90 = 6,    // both bits: turned by -90 degrees
};

// One curve of a Thing: a dependent quantity against the Thing's independent one.
struct Curv {
    Curv(uint32_t which, ::Thing* thing, uint32_t xBuf, uint32_t yBuf, uint32_t* count,
         Range* dep, uint16_t colorIdx);
    uint32_t Which;         // a CurvKind
    ::Thing* Thing;
    // The shared buffers it draws from; 0 until the first upload picks them
    // (Display::MakeGLObjects), so a curve is made without a GL context.
    uint32_t XBuf, YBuf;    // attributes 0 and 1
    uint32_t ZBuf = 0;      // attribute 1 of density curves (HR, or M)
    uint32_t IdxBuf = 0;    // index buffer (bar graph, comb)
    uint32_t* Count;        // vertices (or indices) to draw
    uint32_t CursXBuf = 0, CursYBuf = 0;  // the cursor mark; made on first upload
    Axis dAxis;             // dependent axis
    bool Show = true;       // drawn at all
    uint16_t ColorIdx;      // index into Display::Colors
    float PosColor[3] = {0, 0, 0};
    float NegColor[3] = {0, 0, 0};
    std::unique_ptr<::ColorCycle> ColorCycle;
    float MVP[16];          // model-view-projection, column-major
};

// One plot in a window.
struct Thing {
    Thing(uint32_t type, const std::string& name, float x, float y, float w, float h);
    uint32_t Type;          // a ThingKind
    std::string Name;
    Window* WinIt = nullptr;
    std::list<Curv> Curvs;
    Curv* SelCurv = nullptr;
    float CenterX, CenterY; // layout position until SizeThing, then NDC centre
    float HalfWid, HalfHt;  // layout size until SizeThing, then NDC half sizes
    int32_t ScisX = 0, ScisY = 0, ScisWX = 0, ScisWY = 0;  // scissor box; ScisWX 0 = not shown
    Axis iAxis;             // independent axis
    ::Thing* XtraThing = nullptr;
    ::Thing* MatchThing = nullptr;
    Curv* MatchCurv = nullptr;
    float BoxX[4] = {0, 0, 0, 0}, BoxY[4] = {0, 0, 0, 0};  // frame corners, scratch for loading
    uint32_t BoxXBuf = 0, BoxYBuf = 0;    // the frame, inset one pixel
    uint32_t MarqXBuf = 0, MarqYBuf = 0;  // the selection marquee, inset three pixels
    uint16_t Flags = TF_HIDDEN;  // TF_* bits
    // The panel SizeThing gave the Thing, in NDC; the plot (CenterX ...
    // HalfHt) is the panel itself, or lies inside it leaving room for the
    // numbers and names when Labels are on (display/label_layout.cpp).
    float PanelCX = 0, PanelCY = 0, PanelHW = 0, PanelHH = 0;  // PanelHW 0: SizeThing not run
    int32_t PanelScis[4] = {0, 0, 0, 0};  // the panel's scissor box; with Labels on the box is the plot's
};

// Windows a run may open. Each costs the GL driver megabytes and tens of
// milliseconds, and drivers short of memory crash rather than report; no
// layout needs more than a few windows.
constexpr std::size_t MaxWindows = 16;

struct Window {
    GLFWwindow* Handle = nullptr;
    uint16_t Ht = 0;        // height in pixels
    uint16_t Wid = 0;       // width in pixels
    float PixY = 0;         // 2 / Ht, one pixel in NDC
    std::list<Thing> Things;
    uint32_t LabelTexture = 0;  // the numbers and names drawn over the plots; 0 = not made yet
    uint32_t LabelVAO = 0;      // the vertex array their quad is drawn with, in this window's context
};

struct PreisProgRec {
    int32_t Prog = 0;
    int32_t PosColor = -999, NegColor = -999, ZeroColor = -999, SatDens = -999, MVP = -999;
};
struct RectProgRec {
    int32_t Prog = 0;
    int32_t Rectify = -999, PosColor = -999, NegColor = -999, MVP = -999, z = -999;
};

// Indices of Display::Ranges (Display::Vbls are indexed by VblId).
enum RangeId { R_H, R_HR, R_M, R_Mr, R_MrH, R_MrH2, R_Hc, R_Hb, R_Dens, NRanges };

// Colour indices.
enum ColorId {
    ClearCol, PosCol, NegCol, AxisCol, CursorCol, BoxCol, SelectCol, MrCol,
    MrHPosCol, MrHNegCol, MrH2PosCol, MrH2NegCol, MajorCol, FORCCol, NColors
};

// A Window block's header values and, once its body is read, the window's
// size in layout units (display/windows.cpp).
struct WindowBlock {
    uint16_t iMonitor = 0;           // monitor the window is placed on
    float MaxFracX = 0, MaxFracY = 0; // largest window size, fractions of the screen, in (0, 2]
    float fPosX = 0, fPosY = 0;      // top-left corner, fractions of the screen; both < 0: the system places it
    float NextX = 0, NextY = 0;      // total size in layout units
};
// Pixel size and placement of a window on a screen of W x H pixels.
struct WindowFit {
    float f = 0;                     // pixels per layout unit
    uint16_t Wid = 0, Ht = 0;        // window size in pixels
    bool Place = false;              // false: the system places the window
    int PosX = 0, PosY = 0;          // corner in pixels, monitors taken side by side
};
WindowFit FitWindow(const WindowBlock& block, int W, int H);

// The GLFW error callback (display/windows.cpp): reports and lets the program go on.
void error_callback(int error, const char* description);

// The keyboard handler every window reports its keys to. It is the driver's
// (driver/keys.h), handed to the Display when the driver makes it.
using KeyCallbackFn = void (*)(GLFWwindow* window, int key, int scancode, int action, int mods);
// The mouse handlers (driver/keys_mouse.cpp), GLFW's callback signatures.
struct MouseCallbacks {
    void (*Button)(GLFWwindow* window, int button, int action, int mods) = nullptr;
    void (*Move)(GLFWwindow* window, double x, double y) = nullptr;
    void (*Wheel)(GLFWwindow* window, double dx, double dy) = nullptr;
};

class Display {
public:
    Display();
    // Releases the ranges and scratch arrays; windows and GL objects are
    // left to the end of the process (a window is never closed).
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    std::list<Window> Windows;
    double FrameInterval = 0.1;     // s, least time between two drawn frames
    PreisProgRec PreisProg;         // density program
    RectProgRec RectProg;           // line program
    uint32_t VertexArrayID = 0;     // the one vertex array object
    // Shared vertex buffers, made by the first upload that needs them (MakeGLObjects).
    uint32_t FORCNet_HBuf = 0, FORCNet_MBuf = 0;
    uint32_t PreisNet_HIBuf = 0, PreisNet_HRBuf = 0, PreisNet_DensBuf = 0, PreisNet_MBuf = 0;
    uint32_t HNet_HQBuf = 0, HNet_MrBuf = 0, HNet_MBuf = 0;
    uint32_t MrHNet_XBuf = 0, MrHNet_YBuf = 0, MrHNet_IdxBuf = 0;
    uint32_t MrH2Net_XBuf = 0, MrH2Net_YBuf = 0, MrH2Net_IdxBuf = 0;
    CellBuffers Cells;              // what the point and cell buffers hold (display/cell_buffers.h)
    float* TicX;                    // scratch vertices for axes and tics
    float* TicY;
    uint16_t TicCap = 0;            // capacity of TicX/TicY
    // The analysis state this display shows (engine/analysis.h), under the
    // names the drawing reads: the variables, the flags the analysis raises,
    // the cursor on the data and the keyboard factor. That state is never
    // replaced (only reset in place), so these stay valid.
    ::Vbl* Vbls[NVbls] = {};        // H, HR, M, Hc, Mr, MrH, MrH2, Dens
    bool& Stale;                    // a new frame must be drawn
    bool& ScaleStale;               // the axes must be scaled anew
    bool& CursorStale;              // the cursor marks must be made anew
    bool& SatStale;                 // automatic colour saturation must be recomputed
    uint32_t& iCursH;               // cursor's HNet node
    uint16_t& iCursFORC;            // cursor's FORC
    uint32_t& iCursPt;              // cursor's point; all bits set = none
    float& KeyFactor;               // keyboard increment factor
    Range* Ranges[NRanges] = {};    // H, HR, M, Mr, MrH, MrH2, Hc, Hb, Dens
    std::list<Range*> RangeList;    // every Range, in order of making
    Axis* MrHAxis = nullptr;        // the dependent axis whose range is "MrH"
    bool SquareAspectRatio = true;  // equal scales on Preis-type plots
    bool ConsistentScales = true;   // a variable keeps one scale in every plot
    bool AxesPending = false;       // the next Curv drawn also draws its Thing's axes
    double LastFrameTime = 0;       // s, timer value at the start of the last frame
    bool SizeStale = true, AxisStale = true, TicStale = true, ColorStale = true;
    bool ShowPlaqEdges = false;     // density plots also outline each plaquette
    float Colors[NColors][2][3] = {};  // colour i in scheme s as red, green, blue
    std::string ColorNames[NColors];
    float CursSize = 0.06f;         // cursor mark size, fraction of the axis half spans
    float Identity[16];             // MVP for the frames of Things
    int16_t CS = 0;                 // current colour scheme, 0 or 1
    std::string ThingTypeNames[4] = {"HM_Type", "Preis_Type", "Graph_Type", "ColorAdjust_Type"};
    Window* SelWin = nullptr;       // the window of the selection
    Thing* SelThing = nullptr;      // the selected Thing
    bool CursorOn = false;          // the cursor is shown
    uint16_t TicValCap = 0;         // capacity of TicVal/TicSize
    float* TicVal = nullptr;        // tic values of the last MakeTics
    float* TicSize = nullptr;       // tic lengths of the last MakeTics
    uint16_t NTics = 0;             // tics made by the last MakeTics
    uint16_t TicNumber = 5;         // tics wanted per axis
    float TicLength = 5.0f;         // tic length in pixels
    float KeySensitivity = 2.0f;    // keyboard sensitivity factor
    bool ZoomStale = false;         // a zoom is pending
    float ZoomFactor = 1.0f;        // factor of the next zoom
    std::string CaptureStem;        // non-empty: the next drawn frame writes each window as a PNG
    KeyCallbackFn KeyCallback = nullptr;  // installed on every window ReadWindow opens
    MouseCallbacks Mouse;           // the same, for the mouse
    // A zoom of the wheel: that plot zooms about the pointer (NDC), the
    // others about the cursor, as key Z zooms them all.
    Thing* ZoomThing = nullptr;
    float ZoomAtX = 0, ZoomAtY = 0;
    std::string TitleSuffix;        // = "", what the window titles add to the banner and run id
    bool Labels = false;            // = off, numbered axes, names with units, colour bars and titles in the windows
    bool FillPanel = false;         // = off, density plots fill their panel (Hc and Hb on their own scales)
    float SaturatePercentile = 0;   // = 0 off; else the density colours saturate at this percentile of |density|
    bool LabelsLaidOut = false;     // the plots' rectangles follow Labels (display/label_layout.cpp)
    int32_t LabelProg = 0;          // the program that lays the label picture over a window; 0 = not made

    // --- ranges over the variables (display/display.cpp); InitGLFW calls it ---
    void MakeVariables();
    Vbl& V(VblId id) { return *Vbls[id]; }
    Range& R(RangeId id) { return *Ranges[id]; }

    // --- colours (display/colors.cpp) ---
    void CreateColor(int i, const std::string& name, float r, float g, float b);
    void SchemeFromDifference(int i);
    int FindColor(const std::string& name);

    // --- context and windows (display/windows.cpp) ---
    int InitGLFW();
    void ReadWindow(std::istream& is);
    int GLEW_Setup();  // 0; a failure to load the GL entry points is a fatal stop
    Window& FindWindow(GLFWwindow* handle);
    // Later GL calls go to this window's context (the zoom key's window).
    void MakeContextCurrent(Window& w);
    // Where the mouse pointer is in the window, pixels from its top left.
    void PointerPosition(const Window& w, double& x, double& y);
    // The part of ReadWindow without GLFW: header and body into w.Things.
    WindowBlock ReadWindowBlock(std::istream& is, Window& w);

    // --- GL programs (display/gl_programs.cpp) ---
    void MakePreisProg();
    void MakeRectProg();

    // --- things and curves (display/things.cpp; their GL objects display/gl_objects.cpp;
    //     bar graphs and combs display/vertices.cpp) ---
    uint32_t ThingType(const std::string& name);
    // The Plot line of a Thing, read from is: Prep reads it into the model,
    // then the GL programs its curves draw with are built, so their compile
    // reports stand with the line. The buffers are made with the first upload.
    void Plot(Thing& thing, std::istream& is);
    Thing& FindThing(const std::string& name);
    Curv& FindCurv(Thing& thing, const std::string& name);
    Range& FindRange(const std::string& name);
    Vbl& FindRangeVbl(const std::string& name);
    // Reads the rest of a Plot line into the Thing: its curves, their
    // NetInfos and AFlags, and its options. No GL call.
    void Prep(Thing& thing, std::istream& is);
    void MakeBox(Thing& thing, float hw, float hh, uint32_t xBuf, uint32_t yBuf);
    // The GL buffers of every prepared Thing and its curves that are not made
    // yet (display/gl_objects.cpp); the refresh calls it before the uploads.
    void MakeGLObjects();
    void Toggle(Thing& thing);
    // The first curve of the Thing of that name is no longer drawn; without
    // such a Thing (or curve) nothing happens.
    void HideFirstCurv(const std::string& thingName);
    void MakeVertices(const float* x, const float* y, uint32_t n, int kind, uint32_t xBuf,
                      uint32_t yBuf, uint32_t idxBuf, NetInfo* info);

    // --- axes, scales, tics (display/axes.cpp, display/tics.cpp) ---
    void ConstrainScales(Thing& thing);
    void MatchScale(Thing& thing);
    void MakeTics(Axis& axis, float ticUnit);
    void EnsureTicCap(uint32_t n);
    void MakeAxes(Curv& curv);
    void MakeCursor(Curv& curv);
    // The zoom of keys and wheel: ph / ZoomFactor about the cursor, or with
    // about set keeping the value *about where it is.
    void Zoom(Axis& axis, const float* about = nullptr);

    // --- layout (display/scissor.cpp, display/mvp.cpp) ---
    void SizeThing(Thing& thing, Window& window, float NextX, float NextY);
    void CalcMVP(Curv& curv);

    // --- the refresh before a frame (display/refresh.cpp) ---
    // Runs the analysis pass, then uploads and brings sizes, scales, cursor,
    // colours and axes up to date; DisplayAll calls it while Stale is set.
    void FixStale();
    // The arrays of the analysis whose BufStale is set, into their GL buffers.
    void UploadNets(AGM& a);
    // The plaquette cells into the column buffers of the density plot, each
    // array only when its change stamp is new (display/cell_buffers.h).
    void UploadCells(AGM& a);
    // The window titles name the density shown when it is not the exact one.
    void ShowDensityInTitles(const AGM& a);

    // --- drawing and frame loop (display/draw.cpp, display/frame.cpp) ---
    void DisplayAll();
    void MarkStale();
    void DrawThing(Thing& thing);
    void DrawCurv(Curv& curv);
    void DrawDec(Curv& curv);
    void DrawAxis(Axis& axis);
    void MakeAllCursors();

    // --- the cursor (display/cursor.cpp) ---
    // The display's side of a cursor the analysis put back on new data
    // (Analysis::ResetCursor): the first shown Thing of the selected window is
    // selected, the mark is hidden until a key moves it, and the next frame is
    // drawn without waiting.
    void ResetCursor();

    // --- numbers, names and colour bars (display/label_layout.cpp, display/label_overlay.cpp) ---
    // The plots' rectangles inside their panels for the Labels setting; the
    // frames are made anew when they change.
    void LayOutPanels();
    // The label picture of the window, drawn over its plots (Labels on).
    void DrawLabels(Window& w);

    // --- pictures of the windows (display/frame.cpp) ---
    // Draws one frame now and writes window n (from 1) to stem + n + ".png".
    void SaveImages(const std::string& stem);
};

// The back buffer of the current context (window w's), as it is about to
// be shown (display/frame.cpp).
struct Image;
Image GrabWindow(const Window& w);

// Index in lo..hi whose value in h is closest to h0, searched from i0.
uint32_t FindClose(float h0, const float* h, uint32_t i0, uint32_t lo, uint32_t hi);

// 4x4 column-major matrices.
void MatMul(const float* A, const float* B, float* out);  // out = A x B
void MatPrint(const float* M);

// The program-wide Display object; empty until "OpenGL" "Setup".
extern Display* Disp;

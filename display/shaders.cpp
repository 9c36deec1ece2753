// GLSL texts of the two GL programs. Each line is its own literal, so the
// trailing blanks of two lines of the line program stay visible and survive editors.
#include "display/shaders.h"

// Density program: colours triangle strips of plaquette cells linearly in
// the clamped density (display/cell_columns.h). Nothing comes in as vertex
// attributes: a vertex's column and corner follow from its number, the field
// of each column, the HR (or M) of each corner and the density of each column
// are read from buffer textures. The colour is flat, taken at a cell's right
// column, so one density per cell is all a colour change uploads. A cell
// whose density is undefined (NaN, where a smoothing window held too little)
// is not drawn: its fragments are discarded.
const std::string PreisVertexShader =
    "\n"
    "#version 330 core\n"
    "uniform samplerBuffer ColumnH;\n"
    "uniform samplerBuffer CornerY;   // HR, or M over the H-M plane\n"
    "uniform samplerBuffer ColumnDens;\n"
    "flat out vec4 fragColor;\n"
    "uniform vec3 PosColor;\n"
    "uniform vec3 ZeroColor;\n"
    "uniform vec3 NegColor;\n"
    "uniform float SatDens;\n"
    "uniform mat4 MVP;\n"
    "void main(){\n"
    "    int column = gl_VertexID >> 1;\n"
    "    float H = texelFetch(ColumnH, column).r;\n"
    "    float HR = texelFetch(CornerY, gl_VertexID).r;\n"
    "    gl_Position = MVP*vec4(H,HR,0.0,1.0);\n"
    "    float D = texelFetch(ColumnDens, column).r;\n"
    "    float undefinedCell = isnan(D) ? 1.0 : 0.0;\n"
    "    if (D>SatDens) D = SatDens;\n"
    "    else if (D<-SatDens) D = - SatDens;\n"
    "    if (D>0.0) fragColor = vec4(ZeroColor+D*PosColor, undefinedCell);\n"
    "    else fragColor = vec4(ZeroColor - D*NegColor, undefinedCell);\n"
    "}\n";

// Fragment shader of the density program: the flat colour, or nothing for an
// undefined cell.
const std::string PreisFragmentShader =
    "\n"
    "#version 330 core\n"
    "flat in vec4 fragColor; // alpha 1: the cell is undefined\n"
    "out vec3 color;\n"
    "void main() {\n"
    "  if (fragColor.a != 0.0) discard;\n"
    "  color = fragColor.rgb;\n"
    "  }\n";

// Line program: one colour; with Rectify set, negative y is folded up and drawn in NegColor.
const std::string RectVertexShader =
    "\n"
    "#version 330 core\n"
    "#extension GL_ARB_explicit_attrib_location : enable\n"
    "layout(location = 0) in float x; // Input vertex data from buffer, must be indexed by vertex #\n"
    "layout(location = 1) in float y;\n"
    "out vec3 fragColor;\n"
    "uniform vec3 PosColor;\n"
    "// uniform vec3 ZeroColor;\n"
    "uniform vec3 NegColor;\n"
    "uniform mat4 MVP;\n"
    "uniform float z;\n"
    "uniform int Rectify; // really bool, but can't glUniform bool\n"
    "void main()\n"
    "{ float ynew;\n"
    "  if(Rectify>0) \n"
    "  { if(y<0) {ynew = -y; fragColor=NegColor;} \n"
    "    else {ynew = y; fragColor=PosColor;}\n"
    "    gl_Position = MVP*vec4(x,ynew,z,1.0);\n"
    "  }\n"
    "  else {fragColor=PosColor; gl_Position = MVP*vec4(x,y,z,1.0);}\n"
    "}\n";

// Fragment shader of the line program.
const std::string FragmentShader =
    "\n"
    "#version 330 core\n"
    "in vec3 fragColor; // from vertex shader\n"
    "out vec3 color;  // Output data\n"
    "void main() {\n"
    "  color = fragColor;\n"
    "  //gl_FragColor.a = 1.0;\n"
    "  }\n";

// Label program: the label picture of a window (premultiplied RGBA, rows
// from the top) laid over the whole window. The four corners of the one
// quad follow from the vertex number, so no buffer is needed.
const std::string LabelVertexShader =
    "\n"
    "#version 330 core\n"
    "out vec2 uv;\n"
    "void main(){\n"
    "    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));\n"
    "    uv = vec2(corner.x, 1.0 - corner.y);\n"
    "    gl_Position = vec4(2.0*corner - 1.0, -0.9, 1.0);\n"
    "}\n";

const std::string LabelFragmentShader =
    "\n"
    "#version 330 core\n"
    "in vec2 uv;\n"
    "uniform sampler2D Picture;\n"
    "out vec4 color;\n"
    "void main() {\n"
    "  color = texture(Picture, uv);\n"
    "  }\n";

// GLSL texts of the two GL programs. Each line is its own literal, so the
// trailing blanks of two lines of the line program stay visible and survive editors.
#include "display/shaders.h"

// Density program: colours triangles linearly in the clamped density. A cell
// whose density is undefined (NaN, where a smoothing window held too little)
// is not drawn: its vertices all go to one point outside the clip volume.
const std::string PreisVertexShader =
    "\n"
    "#version 330 core\n"
    "#extension GL_ARB_explicit_attrib_location : enable\n"
    "layout(location = 0) in float H;\n"
    "layout(location = 1) in float HR;\n"
    "layout(location = 2) in float Dens;\n"
    " out vec3 fragColor;\n"
    "uniform vec3 PosColor;\n"
    "uniform vec3 ZeroColor;\n"
    "uniform vec3 NegColor;\n"
    "uniform float SatDens;\n"
    "uniform mat4 MVP;\n"
    "void main(){\n"
    "    gl_Position = MVP*vec4(H,HR,0.0,1.0);\n"
    "    float D = Dens;\n"
    "    if (isnan(D)) { gl_Position = vec4(2.0,2.0,2.0,1.0); fragColor = ZeroColor; return; }\n"
    "    if (D>SatDens) D = SatDens;\n"
    "    else if (D<-SatDens) D = - SatDens;\n"
    "    if (D>0.0) fragColor = ZeroColor+D*PosColor;\n"
    "    else fragColor = ZeroColor - D*NegColor;\n"
    "}\n";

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

// Fragment shader of both programs.
const std::string FragmentShader =
    "\n"
    "#version 330 core\n"
    "in vec3 fragColor; // from vertex shader\n"
    "out vec3 color;  // Output data\n"
    "void main() {\n"
    "  color = fragColor;\n"
    "  //gl_FragColor.a = 1.0;\n"
    "  }\n";

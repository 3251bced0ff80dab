#pragma once
// The program's nine forms, created in the program's order and destroyed in
// reverse; the program and the wizard's tests create them the same way.

void CreateProgramForms();
void DestroyProgramForms();

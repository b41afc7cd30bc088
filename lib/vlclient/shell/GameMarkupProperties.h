// The dynamic properties the client's own code reads from the shipped markup, declared to the UI loader so
// that it reports only names nothing reads.
#pragma once

// Declares every name below to UILoader; called before markup is loaded (the UI controller does).
void DeclareGameMarkupProperties();

#pragma once
// Registers the model's own parts (registerModelParts, execution/ModelParts.h), then the
// answers to what the model asks of the layers above it: the sharing of diagrams (the cloud
// coordinator) and the stored report list (the report curator). Every program that runs the
// model with its screens calls it once at the start of main, before the store is opened; a
// program of the model alone calls registerModelParts only, and shares nothing.
void registerModelServices();

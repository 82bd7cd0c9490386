// The routing keywords, execution review and next-step fallback the page uses too: one module
// for both, so the offline responder decides exactly as the page would without a model.
export * from "../../../../page/assistant/rules/index.js";

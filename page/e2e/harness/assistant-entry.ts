// What the assistant tests and benchmarks drive inside the real app: the pipeline as the page
// bundles it, exposed on one global by the bundle built in assistant-bundle.mjs.
export { runAgentWorkflow } from '../../assistant/workflow';
export { streamChatCompletion } from '../../assistant/ai-client';
export { parseAiResponse } from '../../assistant/reply-protocol';
export { makesStorageClaim } from '../../assistant/execution-claims';
export { chatCompletionsUrl, loadSettings } from '../../assistant/agents';

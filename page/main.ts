import { createPinia } from 'pinia';
import piniaPluginPersistedstate from 'pinia-plugin-persistedstate';
import { createApp } from 'vue';
import App from './App.vue';
import { currentWindowLabel } from './foundation/native-bridge';
import { createAppRouter } from './foundation/router';
import { windowDragDirective } from './foundation/window-drag';
import { windowRoleOf } from './foundation/window-roles';

const pinia = createPinia();
pinia.use(piniaPluginPersistedstate);

const app = createApp(App).use(pinia).directive('window-drag', windowDragDirective);
// Only the main window navigates. The today and reminder windows show one view each, and a router
// there would load the route's view (the home page) for nothing.
if (windowRoleOf(currentWindowLabel()) === 'main') app.use(createAppRouter());
app.mount('#app');
